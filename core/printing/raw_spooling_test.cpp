/*
 * Drives sysPrintRaw against a fake spooler that records each call as text. The tests check the
 * order of calls, the size of each write, the exact bytes delivered, and the messages for failures
 * to open, start or write.
 */
#include "core/printing/raw_spooling.h"

#include <gtest/gtest.h>

#include "tests/support/fake_spooler.h"

namespace tw {
namespace {

using Calls = std::vector<std::string>;

class RawSpoolingTest : public ::testing::Test {
 protected:
  // The fake knows a single printer, "Zebra". Any other name fails to open.
  void SetUp() override { spooler.printers = {{"Zebra", "ZDesigner", "USB001"}}; }
  test::FakeSpooler spooler;
};

TEST_F(RawSpoolingTest, WritesInPiecesOfOneMebibyteAndClosesInOrder) {
  // 2,621,440 bytes give two full pieces of 1,048,576 bytes and a last piece of 524,288.
  std::vector<std::string> parts = {std::string(2621440, 'x')};  // 2.5 MiB
  ASSERT_FALSE(sysPrintRaw(spooler, "Zebra", RawPayload{parts, 1}, "Box labels"));
  EXPECT_EQ(spooler.takeCalls(),
            (Calls{"open Zebra", "startDoc Box labels", "startPage", "write 1048576",
                   "write 1048576", "write 524288", "endPage", "endDoc", "close"}));
}

// Two copies of 800,000 bytes make 1,600,000 bytes. They are cut as 1,048,576 + 551,424 with no
// break at the copy boundary.
TEST_F(RawSpoolingTest, PiecesAreCutFromTheWholePayloadAcrossCopies) {
  std::vector<std::string> parts = {std::string(700000, 'a'), std::string(100000, 'b')};
  ASSERT_FALSE(sysPrintRaw(spooler, "Zebra", RawPayload{parts, 2}, "t"));
  Calls calls = spooler.takeCalls();
  // Drops the three calls before the writes and the three after them.
  EXPECT_EQ(Calls(calls.begin() + 3, calls.end() - 3), (Calls{"write 1048576", "write 551424"}));
  std::string one = parts[0] + parts[1];
  EXPECT_TRUE(spooler.written == one + one);
}

TEST_F(RawSpoolingTest, AShortWriteIsContinuedFromTheFirstByteNotTaken) {
  // The write takes at most 300,000 bytes. The first piece is the whole 1,000,008-byte payload;
  // each later piece is what remains: 700,008, then 400,008, then 100,008.
  spooler.onWrite = [](size_t size) -> Result<size_t> { return std::min<size_t>(size, 300000); };
  std::vector<std::string> parts = {"head", std::string(1000000, 'z'), "tail"};
  ASSERT_FALSE(sysPrintRaw(spooler, "Zebra", RawPayload{parts, 1}, "t"));
  Calls calls = spooler.takeCalls();
  EXPECT_EQ(Calls(calls.begin() + 3, calls.end() - 3),
            (Calls{"write 1000008", "write 700008", "write 400008", "write 100008"}));
  EXPECT_TRUE(spooler.written == parts[0] + parts[1] + parts[2]);
}

TEST_F(RawSpoolingTest, AFailedWriteEndsTheDocumentAndReportsIt) {
  int writes = 0;
  spooler.onWrite = [&](size_t size) -> Result<size_t> {
    // The second write fails. Only two writes are recorded, and the page, document and printer are
    // still closed.
    if (++writes == 2) return Error("The device is not connected.");
    return size;
  };
  std::vector<std::string> parts = {std::string(3 << 20, 'x')};
  Error e = sysPrintRaw(spooler, "Zebra", RawPayload{parts, 1}, "t");
  EXPECT_EQ(e.text(), "sending to the printer failed: The device is not connected.");
  EXPECT_EQ(spooler.takeCalls(), (Calls{"open Zebra", "startDoc t", "startPage", "write 1048576",
                                        "write 1048576", "endPage", "endDoc", "close"}));
  // A write that accepts nothing is reported as a failed send.
  spooler.onWrite = [](size_t) -> Result<size_t> { return size_t{0}; };
  EXPECT_TRUE(sysPrintRaw(spooler, "Zebra", RawPayload{parts, 1}, "t")
                  .text()
                  .starts_with("sending to the printer failed: "));
}

TEST_F(RawSpoolingTest, OpenAndStartFailures) {
  Error missing = sysPrintRaw(spooler, "Nope", RawPayload{}, "t");
  EXPECT_EQ(missing.text(),
            "printer \u201cNope\u201d not found on this computer (The printer name is invalid.)");
  // An unknown printer stops after the open attempt, with no other spooler calls.
  EXPECT_EQ(spooler.takeCalls(), Calls{"open Nope"});

  spooler.startDocError = "Access is denied.";
  std::vector<std::string> parts = {"x"};
  Error refused = sysPrintRaw(spooler, "Zebra", RawPayload{parts, 1}, "t");
  EXPECT_EQ(refused.text(), "the printer refused the job: Access is denied.");
  // A refused startDoc goes straight to close.
  EXPECT_EQ(spooler.takeCalls(), (Calls{"open Zebra", "startDoc t", "close"}));
}

TEST_F(RawSpoolingTest, AnEmptyPayloadEndsTheDocumentNormally) {
  std::vector<std::string> parts = {"", ""};
  // Four copies of empty parts lead to no write calls, but the document still starts and ends.
  ASSERT_FALSE(sysPrintRaw(spooler, "Zebra", RawPayload{parts, 4}, "t"));
  EXPECT_EQ(spooler.takeCalls(),
            (Calls{"open Zebra", "startDoc t", "startPage", "endPage", "endDoc", "close"}));
}

}  // namespace
}  // namespace tw
