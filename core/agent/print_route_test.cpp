/*
 * Exercises handlePrint through AgentFixture, with a fake spooler that lists one installed
 * printer, "Zebra", and records the calls and bytes it receives. The cases cover the order of
 * checks and their messages, the cutting of huge names, and unreadable bodies. They also cover raw
 * data and copies, the wording of log lines, and a name that both kinds of printer share. The last
 * test checks that image jobs reach the picture driver.
 */
#include "core/agent/printing_routes.h"

#include <gtest/gtest.h>

#include "tests/support/agent_fixture.h"
#include "tests/support/base64_encode.h"
#include "tests/support/fake_printer.h"
#include "tests/support/png_encode.h"

namespace tw {
namespace {

class PrintJobTest : public ::testing::Test, public test::AgentFixture {
 protected:
  void SetUp() override { spooler.printers = {{"Zebra", "", ""}}; }
  Response print(const std::string& body) {
    Response res;
    handlePrint(agent, request("POST", "/v1/print", body), res);
    return res;
  }
};

// Each case breaks one rule while passing every earlier one, so the list shows the order of
// checks. The order is: printer chosen, data present, copies at most 9999, base64 valid, type
// known, network printers raw only, label size valid, printer found. "bogus" with "!!" fails on
// base64, so base64 is checked before the type. Unpadded "QQ" and URL-safe "_w==" are refused, and
// the type is case-sensitive. Each failure gives 500 and one log line.
TEST_F(PrintJobTest, ChecksRunInOrderAndTheFirstFaultIsReported) {
  addNetPrinter({"Net", "127.0.0.1", 9});
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {R"({"printer":"","data":[]})", "choose a printer"},
      {R"({"printer":"Zebra","type":"raw"})", "nothing to print"},
      {R"({"printer":"Zebra","type":"raw","data":[],"copies":3})", "nothing to print"},
      {R"({"printer":"Zebra","data":["!"],"copies":10000})",
       "too many copies in one job (9999 at most)"},
      {R"({"printer":"Zebra","type":"bogus","data":["!!"]})",
       "the print data is damaged (not base64)"},
      {R"({"printer":"Zebra","type":"raw","data":["QQ"]})",
       "the print data is damaged (not base64)"},
      {R"({"printer":"Zebra","type":"raw","data":["QQ==","_w=="]})",
       "the print data is damaged (not base64)"},
      {R"({"printer":"Zebra","type":"RAW","data":["QQ=="]})", "unknown print type"},
      {R"({"printer":"Zebra","type":"Image","data":["QQ=="]})", "unknown print type"},
      {R"({"printer":"Net","type":"image","data":["QQ=="]})",
       "network printers take printer commands only. Choose \u201cPrinter commands\u201d, or "
       "print pictures through an installed printer"},
      {R"({"printer":"Zebra","type":"image","data":["QQ=="],"widthMm":2000.5,"heightMm":10})",
       "label size is missing or wrong"},
      {R"({"printer":"Zebra","type":"image","data":["QQ=="],"widthMm":50,"heightMm":0})",
       "label size is missing or wrong"},
      {R"({"printer":"Zebra","type":"image","data":["QQ=="],"widthMm":50})",
       "label size is missing or wrong"},
      {R"({"printer":"Missing","type":"raw","data":["QQ=="]})",
       "printer \u201cMissing\u201d not found on this computer (The printer name is invalid.)"},
  };
  for (const Case& c : cases) {
    Response res = print(c.body);
    EXPECT_EQ(res.status, 500) << c.body;
    EXPECT_EQ(res.body, "{\"error\":\"" + std::string(c.error) + "\"}\n") << c.body;
  }
  // There is one log line per case. Since lines() is newest first, [0] is the "Missing" case, and
  // its empty title leaves a double space after "Failed:".
  EXPECT_EQ(agent.log.lines().size(), std::size(cases));
  EXPECT_TRUE(agent.log.lines()[0].ends_with(
      " Failed:  on Missing: printer \u201cMissing\u201d not found on this computer (The "
      "printer name is invalid.)"));
}

// The name and title are 1 MiB each, yet the reply stays within 4096 bytes. The name in the reply
// is cut before the two-byte é at offset 199, leaving 199 bytes and an ellipsis. The log lines of
// all five jobs together stay within 64 KiB.
TEST_F(PrintJobTest, HugeNamesAndTitlesAreCutInRepliesAndTheLog) {
  std::string huge(1 << 20, 'n');
  huge.replace(199, 2, "\xc3\xa9");  // a two-byte character across the cut
  for (int job = 0; job < 5; ++job) {
    Response res = print(R"({"printer":")" + huge + R"(","title":")" + huge +
                         R"(","type":"raw","data":["QQ=="]})");
    EXPECT_EQ(res.status, 500);
    EXPECT_LE(res.body.size(), 4096u);
    EXPECT_NE(res.body.find("printer \u201c" + huge.substr(0, 199) + "\u2026\u201d not found"),
              std::string::npos)
        << res.body.substr(0, 300);
  }
  size_t logBytes = 0;
  for (const std::string& line : agent.log.lines()) logBytes += line.size();
  EXPECT_LE(logBytes, 65536u);
}

TEST_F(PrintJobTest, AnUnreadableBodyIsRefusedWithoutALogLine) {
  // These bodies are empty, truncated, or carry the wrong JSON types, including a top-level array.
  // Each is a 400 with one message and no log line, unlike the logged 500s above.
  for (const char* body : {"", "{", R"({"copies":"2"})", R"({"data":"QQ=="})", "[]"}) {
    Response res = print(body);
    EXPECT_EQ(res.status, 400) << body;
    EXPECT_EQ(res.body, "{\"error\":\"the print job could not be read\"}\n");
  }
  EXPECT_TRUE(agent.log.lines().empty());
}

// The decoded pieces are joined and the whole payload is repeated once per copy, so "AB" three
// times gives "ABABAB". takeCalls()[1] is the startDoc call, which carries the title as the
// document name.
TEST_F(PrintJobTest, RawJobsJoinTheDataAndRepeatItPerCopy) {
  // "A" "B" three times, CR/LF inside the base64 skipped.
  Response res = print(
      R"({"printer":"Zebra","type":"raw","data":["QQ\r\n==","Qg=="],"copies":3,"title":"Box"})");
  EXPECT_EQ(res.body, "{\"ok\":true}\n");
  EXPECT_EQ(spooler.written, "ABABAB");
  EXPECT_EQ(spooler.takeCalls()[1], "startDoc Box");
}

// Copies of 0 or below count as one copy, and "copies" is used only when the count is not 1. An
// empty title stays empty in the log, but the document name falls back to "Tagwright labels".
// Calling takeCalls() at the top of each loop clears the previous case's calls.
TEST_F(PrintJobTest, CopiesAndTitlesInTheLogLine) {
  struct Case {
    const char* extra;
    const char* line;
    const char* docName;
  } cases[] = {
      {R"("copies":0)", "Printed  on Zebra (raw, 1 copy) in ", "startDoc Tagwright labels"},
      {R"("copies":-5,"title":"T")", "Printed T on Zebra (raw, 1 copy) in ", "startDoc T"},
      {R"("copies":2,"title":"T")", "Printed T on Zebra (raw, 2 copies) in ", "startDoc T"},
      {R"("copies":9999,"title":"T")", "Printed T on Zebra (raw, 9999 copies) in ", "startDoc T"},
  };
  for (const Case& c : cases) {
    spooler.takeCalls();
    Response res =
        print(std::string(R"({"printer":"Zebra","type":"raw","data":["QQ=="],)") + c.extra + "}");
    ASSERT_EQ(res.status, 200) << c.extra;
    std::string line = agent.log.lines()[0];
    EXPECT_NE(line.find(c.line), std::string::npos) << line;
    EXPECT_TRUE(line.ends_with("ms"));
    EXPECT_EQ(spooler.takeCalls()[1], c.docName);
  }
}

TEST_F(PrintJobTest, EmptyDataPrintsAnEmptyPayload) {
  // Two empty strings pass the "nothing to print" check because the array is not empty, and they
  // write zero bytes.
  ASSERT_EQ(print(R"({"printer":"Zebra","type":"raw","data":["",""]})").status, 200);
  EXPECT_EQ(spooler.written, "");
}

// The network printer wins the name: it receives "hihi" as one job, and the spooler gets no calls
// at all.
TEST_F(PrintJobTest, ANameOfBothKindsGoesToTheNetworkPrinter) {
  test::FakePrinter printer;
  addNetPrinter({"Zebra", "127.0.0.1", printer.port()});
  ASSERT_EQ(print(R"({"printer":"Zebra","type":"raw","data":["aGk="],"copies":2})").status, 200);
  EXPECT_EQ(printer.waitForJobs(1), std::vector<std::string>{"hihi"});
  EXPECT_TRUE(spooler.takeCalls().empty());
}

// Two pictures times two copies give four drawings. A label of 2000 by 5000 mm is accepted.
TEST(PictureJob, ImageJobsReachTheDriverThroughDispatch) {
  test::AgentFixture f;
  std::string png = test::base64Encode(test::solidPng(2, 2, 0x000000FF));
  Response res;
  handlePrint(f.agent,
              f.request("POST", "/v1/print",
                        R"({"printer":"Zebra","type":"image","data":[")" + png + R"(",")" + png +
                            R"("],"copies":2,"widthMm":2000,"heightMm":5000})"),
              res);
  EXPECT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(f.driver.drawings.size(), 4u);
  EXPECT_NE(f.agent.log.lines()[0].find("Printed  on Zebra (image, 2 copies) in "),
            std::string::npos);
}

}  // namespace
}  // namespace tw
