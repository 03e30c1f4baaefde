/*
 * Checks how printer status answers become a PrinterStatus and how a status is encoded as JSON.
 * ZPL host status answers, TSPL status bytes and spooler queue conditions each go through their
 * own reader into the same state, reasons, jobs and detail fields. The reasons always come out in
 * one fixed order, whatever order their causes arrive in. Unreadable ZPL answers must leave the
 * status untouched. Further tests cover the choice of status language, the question sent to the
 * printer, when an answer counts as whole, and the member order of the encoded JSON.
 */
#include "core/printing/printer_status.h"

#include <gtest/gtest.h>

#include "platform/spooler.h"

namespace tw {
namespace {

// A ZPL host status answer with the given fields of strings 1 and 2.
std::string hostStatus(const std::string& one, const std::string& two) {
  // Frames each string between STX and ETX and ends it with CR LF, the way a ZPL printer answers
  // ~HS. The third string is fixed because these tests read nothing from it.
  return "\x02" + one + "\x03\r\n\x02" + two +
         "\x03\r\n\x02"
         "1234,0\x03\r\n";
}

// Joins the reasons with single spaces, so each expectation checks their order as well as their
// names.
std::string reasons(const PrinterStatus& s) {
  std::string text;
  for (const std::string& r : s.Reasons) text += (text.empty() ? "" : " ") + r;
  return text;
}

// The field positions used below are those of the ZPL ~HS answer. In string 1, field 2 is paper
// out, 3 is pause, 5 is formats waiting, 6 is buffer full, 8 is a partial format and 12 is over
// temperature. In string 2, field 3 is head open, 4 is ribbon out and 9 is labels remaining. For
// example, "003" in string 1 field 5 gives Jobs 3, and "00000012" in string 2 field 9 adds "12
// labels to go".
TEST(PrinterStatus, ZplHostStatusAnswers) {
  struct Case {
    const char* what;
    std::string answer;
    std::string state, reasons;
    int64_t jobs;
    std::string detail;
  } cases[] = {
      {"ready", hostStatus("030,0,0,1218,000,0,0,0,000,0,0,0", "001,0,0,0,1,2,6,0,00000000,1,000"),
       "ready", "", 0, "Ready"},
      {"paper out",
       hostStatus("030,1,0,1218,000,0,0,0,000,0,0,0", "001,0,0,0,1,2,6,0,00000000,1,000"),
       "stopped", "paper-out", 0, "Out of labels"},
      {"head open and paused, formats waiting",
       hostStatus("030,0,1,1218,003,0,0,0,000,0,0,0", "001,0,1,0,1,2,6,0,00000000,1,000"),
       "stopped", "head-open paused", 3, "Head open \u00b7 Paused"},
      {"everything at once, in the fixed order",
       hostStatus("030,1,1,1218,000,1,0,0,000,0,0,1", "001,0,1,1,1,2,6,0,00000000,1,000"),
       "stopped", "paper-out ribbon-out head-open paused buffer-full too-hot", 0,
       "Out of labels \u00b7 Out of ribbon \u00b7 Head open \u00b7 Paused \u00b7 Buffer full "
       "\u00b7 Too hot"},
      {"formats waiting",
       hostStatus("030,0,0,1218,002,0,0,0,000,0,0,0", "001,0,0,0,1,2,6,0,00000000,1,000"), "busy",
       "", 2, "2 jobs waiting"},
      {"a batch under way",
       hostStatus("030,0,0,1218,001,0,0,0,000,0,0,0", "001,0,0,0,1,2,6,0,00000012,1,000"), "busy",
       "", 1, "1 job waiting \u00b7 12 labels to go"},
      {"a format still arriving",
       hostStatus("030,0,0,1218,000,0,0,1,000,0,0,0", "001,0,0,0,1,2,6,0,00000000,1,000"), "busy",
       "", 0, "Printing"},
      {"cold head and lost settings do not stop it",
       hostStatus("030,0,0,1218,000,0,0,0,000,1,1,0", "001,0,0,0,1,2,6,0,00000000,1,000"), "ready",
       "", 0, "Ready"},
      {"no third string needed",
       "\x02"
       "030,0,0,1218,000,0,0,0,000,0,0,0\x03\r\n\x02"
       "001,0,0,0,1,2,6,0,00000000,1,000\x03",
       "ready", "", 0, "Ready"},
  };
  // The reader must accept every case. The last case has only two strings, so the reader needs
  // less than statusAnswerWhole waits for.
  for (const Case& c : cases) {
    PrinterStatus s;
    ASSERT_TRUE(readZplHostStatus(c.answer, s)) << c.what;
    EXPECT_EQ(s.State, c.state) << c.what;
    EXPECT_EQ(reasons(s), c.reasons) << c.what;
    EXPECT_EQ(s.Jobs, c.jobs) << c.what;
    EXPECT_EQ(s.Detail, c.detail) << c.what;
  }
}

// The rejected answers are: empty text, text with no frames, a single string, a string 1 with
// eleven fields, a non-digit flag, a negative flag, and a second string cut off before its ETX.
TEST(PrinterStatus, ZplAnswersThatCannotBeReadChangeNothing) {
  for (std::string answer : {
           std::string(""), std::string("ok\r\n"),
           std::string("\x02"
                       "030,0,0,1218,000,0,0,0,000,0,0,0\x03\r\n"),                  // one string
           hostStatus("030,0,0,1218,000,0,0,0,000,0,0", "001,0,0,0,1,2,6,0,0,1,0"),  // too few
           hostStatus("030,x,0,1218,000,0,0,0,000,0,0,0", "001,0,0,0,1,2,6,0,0,1,0"),
           hostStatus("030,-1,0,1218,000,0,0,0,000,0,0,0", "001,0,0,0,1,2,6,0,0,1,0"),
           std::string("\x02"
                       "030,0,0,1218,000,0,0,0,000,0,0,0\x03\x02"
                       "001,0,0"),  // cut
       }) {
    PrinterStatus s;
    // Presets a state so the test can prove that a failed read writes nothing.
    s.State = "unknown";
    EXPECT_FALSE(readZplHostStatus(answer, s)) << answer;
    EXPECT_EQ(s.State, "unknown");
    EXPECT_TRUE(s.Reasons.empty());
  }
}

// Each bit maps on its own. 0x01 and 0x40 both mean head open, and 0x02 is reported as the generic
// "error" with the detail "Paper jam". 0x20 alone makes the printer busy, not stopped. 0x0d is
// 0x01 + 0x04 + 0x08, and it still lists paper-out, ribbon-out, head-open in the fixed order.
TEST(PrinterStatus, TsplStatusBits) {
  struct Case {
    unsigned char bits;
    std::string state, reasons, detail;
  } cases[] = {
      {0x00, "ready", "", "Ready"},
      {0x01, "stopped", "head-open", "Head open"},
      {0x40, "stopped", "head-open", "Head open"},
      {0x02, "stopped", "error", "Paper jam"},
      {0x04, "stopped", "paper-out", "Out of labels"},
      {0x0d, "stopped", "paper-out ribbon-out head-open",
       "Out of labels \u00b7 Out of ribbon \u00b7 Head open"},
      {0x10, "stopped", "paused", "Paused"},
      {0x20, "busy", "", "Printing"},
      {0x80, "stopped", "too-hot", "Too hot"},
  };
  for (const Case& c : cases) {
    PrinterStatus s;
    readTsplStatus(c.bits, s);
    EXPECT_EQ(s.State, c.state) << int(c.bits);
    EXPECT_EQ(reasons(s), c.reasons) << int(c.bits);
    EXPECT_EQ(s.Detail, c.detail) << int(c.bits);
    // A TSPL status byte carries no queue, so Jobs stays 0 for every byte.
    EXPECT_EQ(s.Jobs, 0);
  }
}

// Queue jobs are counted whenever the queue is printing, and the backend's progress message is
// then ignored. A stop keeps the message it was given, or falls back to "paused" with "Paused".
// Printer reasons are mapped: cover-open-error becomes head-open and media-empty-error becomes
// paper-out. A jam and an unnamed error fold into one "error". Warnings and reports are dropped.
// offline-report gives "offline" only when no stopping reason is present.
TEST(PrinterStatus, QueueConditions) {
  using State = QueueCondition::State;
  struct Case {
    const char* what;
    QueueCondition condition;
    std::string state, reasons;
    int64_t jobs;
    std::string detail;
  } cases[] = {
      {"idle", {State::Idle, {}, 0, ""}, "ready", "", 0, "Ready"},
      {"jobs queued, the backend's progress aside",
       {State::Printing, {}, 3, "Connected to printer."},
       "busy",
       "",
       3,
       "3 jobs waiting"},
      {"printing its last", {State::Printing, {}, 0, ""}, "busy", "", 0, "Printing"},
      {"stopped by someone, with their reason",
       {State::Stopped, {"paused"}, 2, "Out of labels, back at 3"},
       "stopped",
       "paused",
       2,
       "Out of labels, back at 3"},
      {"stopped without a reason", {State::Stopped, {}, 0, ""}, "stopped", "paused", 0, "Paused"},
      {"the printer's own reasons",
       {State::Idle, {"cover-open-error", "media-empty-error", "toner-low-warning"}, 0, ""},
       "stopped",
       "paper-out head-open",
       0,
       "Out of labels \u00b7 Head open"},
      {"a jam and an unnamed error",
       {State::Idle, {"media-jam-error", "fuser-over-temp-error"}, 0, ""},
       "stopped",
       "error",
       0,
       "Paper jam"},
      {"warnings and reports alone stop nothing",
       {State::Idle,
        {"media-low-warning", "connecting-to-device", "cups-missing-filter-warning"},
        0,
        ""},
       "ready",
       "",
       0,
       "Ready"},
      {"offline", {State::Idle, {"offline-report"}, 1, ""}, "offline", "", 1, "Offline"},
      {"offline, in the system's words",
       {State::Printing, {"offline-report"}, 1, "The printer is not responding."},
       "offline",
       "",
       1,
       "The printer is not responding."},
      {"a reason outweighs offline",
       {State::Stopped, {"offline-report", "paused"}, 0, ""},
       "stopped",
       "paused",
       0,
       "Paused"},
  };
  for (const Case& c : cases) {
    PrinterStatus s;
    readQueueCondition(c.condition, s);
    EXPECT_EQ(s.State, c.state) << c.what;
    EXPECT_EQ(reasons(s), c.reasons) << c.what;
    EXPECT_EQ(s.Jobs, c.jobs) << c.what;
    EXPECT_EQ(s.Detail, c.detail) << c.what;
  }
}

// An empty language defaults to ZPL. Matching is case-sensitive, and any unknown name gives
// nullopt.
TEST(PrinterStatus, LanguagesAndQuestions) {
  EXPECT_EQ(statusLanguage(""), StatusLanguage::Zpl);
  EXPECT_EQ(statusLanguage("zpl"), StatusLanguage::Zpl);
  EXPECT_EQ(statusLanguage("tspl"), StatusLanguage::Tspl);
  EXPECT_EQ(statusLanguage("ZPL"), std::nullopt);
  EXPECT_EQ(statusLanguage("epl"), std::nullopt);
  EXPECT_EQ(statusQuestion(StatusLanguage::Zpl), "~HS");
  EXPECT_EQ(statusQuestion(StatusLanguage::Tspl), "\x1b!?");
  // A ZPL answer is whole only after three STX/ETX frames have arrived.
  EXPECT_FALSE(statusAnswerWhole(StatusLanguage::Zpl,
                                 "\x02a\x03\x02"
                                 "b\x03"));
  EXPECT_TRUE(statusAnswerWhole(StatusLanguage::Zpl,
                                "\x02a\x03\x02"
                                "b\x03\x02"
                                "c\x03"));
  EXPECT_FALSE(statusAnswerWhole(StatusLanguage::Tspl, ""));
  // A single TSPL byte is a whole answer, even a zero byte.
  EXPECT_TRUE(statusAnswerWhole(StatusLanguage::Tspl, std::string(1, '\0')));
}

TEST(PrinterStatus, EncodesMembersInOrder) {
  PrinterStatus s{"Desk <1>", "network", "stopped", {"paper-out", "paused"}, 2, "Out of labels"};
  EXPECT_EQ(encodeStatus(s),
            R"({"printer":"Desk \u003c1\u003e","kind":"network","state":"stopped",)"
            R"("reasons":["paper-out","paused"],"jobs":2,"detail":"Out of labels"})");
  EXPECT_EQ(encodeStatus(PrinterStatus{"A", "installed", "ready", {}, 0, "Ready"}),
            R"({"printer":"A","kind":"installed","state":"ready","reasons":[],"jobs":0,)"
            R"("detail":"Ready"})");
}

}  // namespace
}  // namespace tw
