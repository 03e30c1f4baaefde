// Picture jobs through the real CUPS driver queues: what reaches the label printer is
// decoded back into dots and checked.
#include "tests/cups/cups_environment.h"
#include "tests/support/base64_encode.h"
#include "tests/support/label_graphics.h"
#include "tests/support/png_encode.h"

namespace tw::test {
namespace {

// A picture whose left half is `left` and right half `right` (RGBA).
std::string halves(uint32_t width, uint32_t height, uint32_t left, uint32_t right) {
  std::vector<uint8_t> px(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      uint32_t v = x < width / 2 ? left : right;
      uint8_t* p = &px[(size_t(y) * width + x) * 4];
      p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
    }
  }
  return encodePng(width, height, 6, 8, px);
}

constexpr uint32_t kBlack = 0x000000FF, kWhite = 0xFFFFFFFF;

class PictureCupsTest : public CupsTest {
 protected:
  HttpReply printPictures(const std::string& queue, const std::vector<std::string>& pngs,
                          int copies = 1, double width = 100, double height = 50) {
    std::string data;
    for (const std::string& png : pngs)
      data += (data.empty() ? "\"" : ",\"") + base64Encode(png) + "\"";
    return post("/v1/print", R"({"printer":")" + queue + R"(","type":"image","data":[)" + data +
                                 R"(],"copies":)" + std::to_string(copies) + R"(,"widthMm":)" +
                                 std::to_string(width) + R"(,"heightMm":)" +
                                 std::to_string(height) + "}");
  }
  // The graphics of the next job at the printer.
  std::vector<Bitmap> nextZpl(FakePrinter& printer) {
    std::vector<std::string> jobs = printer.waitForJobs(1);
    EXPECT_EQ(jobs.size(), 1u) << env().cups.log();
    printer.clear();
    return jobs.empty() ? std::vector<Bitmap>{} : zplGraphics(jobs[0]);
  }
};

TEST_F(PictureCupsTest, TheLabelIsDrawnAtTheDriversResolution) {
  struct Case {
    const char* queue;
    FakePrinter* printer;
    uint32_t bytesPerRow, rows;
  } cases[] = {
      {"ZebraZPL", &env().zplPrinter, 100, 400},     // 799 x 400 dots at 203 dpi
      {"Zebra300", &env().zpl300Printer, 148, 591},  // 1181 x 591 dots at 300 dpi
  };
  for (const Case& c : cases) {
    c.printer->clear();
    HttpReply reply = printPictures(c.queue, {halves(40, 20, kBlack, kWhite)});
    ASSERT_EQ(reply.status, 200) << reply.body;
    std::vector<Bitmap> pages = nextZpl(*c.printer);
    ASSERT_EQ(pages.size(), 1u) << c.queue;
    const Bitmap& page = pages[0];
    EXPECT_EQ(page.width, c.bytesPerRow * 8) << c.queue;
    EXPECT_EQ(page.height, c.rows) << c.queue;
    // Stretched over the whole label: the left half black, the right half white.
    uint32_t dotsWide = c.bytesPerRow == 100 ? 799 : 1181;
    EXPECT_EQ(page.blackShare(0, 0, dotsWide / 2 - 1, c.rows), 1.0) << c.queue;
    EXPECT_EQ(page.blackShare(dotsWide / 2 + 1, 0, dotsWide, c.rows), 0.0) << c.queue;
  }
}

TEST_F(PictureCupsTest, PagesComeCopyByCopyInOneJob) {
  env().zplPrinter.clear();
  ASSERT_EQ(
      printPictures("ZebraZPL", {halves(2, 2, kBlack, kWhite), halves(2, 2, kWhite, kBlack)}, 3)
          .status,
      200);
  std::vector<Bitmap> pages = nextZpl(env().zplPrinter);
  ASSERT_EQ(pages.size(), 6u);
  for (size_t i = 0; i < pages.size(); ++i) {
    bool firstPicture = i % 2 == 0;
    EXPECT_EQ(pages[i].at(10, 10), firstPicture) << "page " << i + 1;
    EXPECT_EQ(pages[i].at(780, 10), !firstPicture) << "page " << i + 1;
  }
}

TEST_F(PictureCupsTest, TransparencyBlendsOntoWhite) {
  env().zplPrinter.clear();
  ASSERT_EQ(printPictures("ZebraZPL", {solidPng(10, 10, 0x00000080), solidPng(10, 10, 0x00000000)})
                .status,
            200);
  std::vector<Bitmap> pages = nextZpl(env().zplPrinter);
  ASSERT_EQ(pages.size(), 2u);
  double grey = pages[0].blackShare(0, 0, 799, 400);
  EXPECT_GT(grey, 0.4);  // the dither of mid grey: about every other dot
  EXPECT_LT(grey, 0.6);
  EXPECT_EQ(pages[1].blackShare(0, 0, 799, 400), 0.0);
}

TEST_F(PictureCupsTest, ABadPictureFailsTheJobAndNothingIsPrinted) {
  env().zplPrinter.clear();
  std::vector<std::string> pngs(40, solidPng(50, 50, kBlack));
  pngs.push_back("\xff\xd8\xff\xe0 a JPEG, not a PNG");
  HttpReply reply = printPictures("ZebraZPL", pngs);
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body, "{\"error\":\"picture 41 could not be read\"}\n");
  EXPECT_TRUE(env().cups.waitIdle());
  EXPECT_EQ(env().zplPrinter.jobCount(), 0u);
}

TEST_F(PictureCupsTest, EplDriverGetsTheSamePicture) {
  env().eplPrinter.clear();
  ASSERT_EQ(printPictures("ZebraEPL", {halves(4, 4, kBlack, kWhite)}).status, 200);
  std::vector<std::string> jobs = env().eplPrinter.waitForJobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  Bitmap page = eplGraphic(jobs[0]);
  EXPECT_EQ(page.width, 800u);
  EXPECT_EQ(page.height, 400u);
  EXPECT_EQ(page.blackShare(0, 0, 398, 400), 1.0);
  EXPECT_EQ(page.blackShare(401, 0, 799, 400), 0.0);
}

TEST_F(PictureCupsTest, AQueueWithoutADriverHasNoResolution) {
  HttpReply reply = printPictures("RawQ", {solidPng(2, 2, kBlack)});
  EXPECT_EQ(reply.status, 500);
  EXPECT_EQ(reply.body, "{\"error\":\"the printer driver gave no resolution\"}\n");
}

}  // namespace
}  // namespace tw::test
