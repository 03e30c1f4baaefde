/*
 * Drives sysPrintImages against a fake picture driver that records each call as a line of text,
 * and checks the recorded order. The printer is opened, its settings read, given the label size
 * and merged back, and a device is created. Then one document gets a page per picture per copy,
 * and whatever was opened is closed again, also when a step fails or a picture cannot be read. The
 * fake's deviceCaps and fail switches steer resolution, offsets and failures.
 */
#include "core/printing/picture_printing.h"

#include <gtest/gtest.h>

#include "tests/support/fake_picture_driver.h"
#include "tests/support/png_encode.h"

namespace tw {
namespace {

using Calls = std::vector<std::string>;

class PicturePrintingTest : public ::testing::Test {
 protected:
  // Defaults are one copy of a 100 × 50 mm label; the draw sizes expected below follow from these
  // and the fake's resolution.
  Error print(const std::vector<std::string>& pictures, int64_t copies = 1, double width = 100,
              double height = 50) {
    return sysPrintImages(driver, "Zebra", pictures, copies, "Labels", width, height);
  }
  // Shared by the calls of one test; takeCalls hands back what was recorded since the last take,
  // so a second print in the same test is checked on its own.
  test::FakePictureDriver driver;
  std::string first = test::solidPng(3, 2, 0x000000FF);
  std::string second = test::solidPng(5, 9, 0xFF0000FF);
};

TEST_F(PicturePrintingTest, PagesGoCopyByCopyInOneDocument) {
  ASSERT_FALSE(print({first, second}, 3));
  // 799 × 400 is what devicePixels gives for 100 × 50 mm at 203 dots per inch.
  std::string page1 = "draw 3x2 at 0,0 as 799x400", page2 = "draw 5x9 at 0,0 as 799x400";
  // Copies repeat the whole set of pictures in order (1, 2, 1, 2, 1, 2) inside a single
  // startDoc/endDoc, and the label size goes to the printer in tenths of a millimetre.
  EXPECT_EQ(driver.takeCalls(), (Calls{"openPrinter Zebra",
                                       "readSettings",
                                       "setLabelSize 1000x500",
                                       "mergeSettings",
                                       "createDevice Zebra",
                                       "startDoc Labels",
                                       "startPage",
                                       page1,
                                       "endPage",
                                       "startPage",
                                       page2,
                                       "endPage",
                                       "startPage",
                                       page1,
                                       "endPage",
                                       "startPage",
                                       page2,
                                       "endPage",
                                       "startPage",
                                       page1,
                                       "endPage",
                                       "startPage",
                                       page2,
                                       "endPage",
                                       "endDoc",
                                       "deleteDevice",
                                       "closePrinter"}));
}

TEST_F(PicturePrintingTest, SizeFollowsTheResolutionAndPlacementTheOffsets) {
  // Judged by the results, the caps are horizontal and vertical dots per inch and then the
  // offsets: the picture is drawn at minus the offsets, sized 100 mm × 300 / 25.4 ≈ 1181 by 50 mm
  // × 300 / 25.4 ≈ 591.
  driver.deviceCaps = {300, 300, 12, 18};
  ASSERT_FALSE(print({first}, 1, 100, 50));
  EXPECT_EQ(driver.takeCalls()[7], "draw 3x2 at -12,-18 as 1181x591");
  driver.deviceCaps = {203, 406, 0, 0};
  // Each axis uses its own resolution: 57.45 mm at 203 gives 459 dots, 50 mm at 406 gives 799, and
  // 57.45 mm rounds to 575 tenths.
  ASSERT_FALSE(print({first}, 1, 57.45, 50));
  Calls calls = driver.takeCalls();
  EXPECT_EQ(calls[2], "setLabelSize 575x500");
  EXPECT_EQ(calls[7], "draw 3x2 at 0,0 as 459x799");
}

TEST_F(PicturePrintingTest, ABadPictureAbortsTheWholeDocument) {
  // Bytes that are not a PNG, so reading the second picture fails.
  std::string jpeg = "\xff\xd8\xff\xe0 not really";
  Error e = print({first, jpeg}, 2);
  EXPECT_EQ(e.text(), "picture 2 could not be read");
  Calls calls = driver.takeCalls();
  // The first picture is already drawn when the second fails; the job ends with abortDoc instead
  // of endDoc, the device and printer are still closed, and pictures are counted from 1 in the
  // message.
  EXPECT_EQ(Calls(calls.end() - 6, calls.end()),
            (Calls{"startPage", "draw 3x2 at 0,0 as 799x400", "endPage", "abortDoc", "deleteDevice",
                   "closePrinter"}));
}

TEST_F(PicturePrintingTest, EachStepsFailureHasItsMessageAndClosesWhatWasOpened) {
  struct Case {
    std::function<void(test::FakePictureDriver&)> arrange;
    const char* error;
    Calls tail;
  } cases[] = {
      {[](auto& d) { d.printers = {}; },
       "printer \u201cZebra\u201d not found on this computer (The printer name is invalid.)",
       {"openPrinter Zebra"}},
      {[](auto& d) { d.failReadSettings = true; },
       "could not read the printer settings",
       {"readSettings", "closePrinter"}},
      {[](auto& d) { d.failCreateDevice = true; },
       "could not open the printer driver",
       {"createDevice Zebra", "closePrinter"}},
      {[](auto& d) {
         // A zero horizontal resolution is found only after the device exists, so the device is
         // deleted before the printer is closed.
         d.deviceCaps = {0, 203, 0, 0};
       },
       "the printer driver gave no resolution",
       {"createDevice Zebra", "deleteDevice", "closePrinter"}},
      {[](auto& d) { d.startDocError = "Access is denied."; },
       "the printer refused the job: Access is denied.",
       {"startDoc Labels", "deleteDevice", "closePrinter"}},
      {[](auto& d) { d.failStartPageAt = 2; },
       "the printer stopped the job",
       {"endPage", "startPage", "abortDoc", "deleteDevice", "closePrinter"}},
      {[](auto& d) { d.failEndPageAt = 1; },
       "the printer stopped the job",
       {"endPage", "abortDoc", "deleteDevice", "closePrinter"}},
  };
  // Each case gets a fresh driver so no switch or call leaks into the next; only the tail of the
  // calls is compared, because each case stops at a different step.
  for (const Case& c : cases) {
    test::FakePictureDriver fresh;
    c.arrange(fresh);
    Error e = sysPrintImages(fresh, "Zebra", {first, second}, 1, "Labels", 100, 50);
    EXPECT_EQ(e.text(), c.error);
    Calls calls = fresh.takeCalls();
    ASSERT_GE(calls.size(), c.tail.size()) << c.error;
    EXPECT_EQ(Calls(calls.end() - c.tail.size(), calls.end()), c.tail) << c.error;
  }
}

TEST_F(PicturePrintingTest, DrawsTheBlendedPixels) {
  // The driver is handed the pixel blended onto white: three colour bytes and a zero pad byte,
  // since a one-pixel row is padded to four bytes.
  ASSERT_FALSE(print({test::solidPng(1, 1, 0x00000080)}));
  ASSERT_EQ(driver.drawings.size(), 1u);
  EXPECT_EQ(driver.drawings[0].bits, (std::vector<uint8_t>{127, 127, 127, 0}));
}

}  // namespace
}  // namespace tw
