/*
 * Tests handlePrinterStatus. For a network printer, the handler sends its language's status
 * question to a FakePrinter on loopback and maps the reply to a state, reasons and detail. For an
 * installed printer, it reports the spooler's queue condition, and unknown names or languages are
 * refused. FakePrinter answers a set question with a set reply and records what it received as
 * jobs.
 */
#include <gtest/gtest.h>

#include "core/agent/printing_routes.h"
#include "core/printing/network_printers.h"
#include "tests/support/agent_fixture.h"
#include "tests/support/fake_printer.h"

namespace tw {
namespace {

using test::FakePrinter;

// The two replies differ only in the second field of the first framed line, 0 against 1. That one
// field turns "ready" into "stopped" with paper-out.
const std::string kReadyZpl =
    "\x02"
    "030,0,0,1218,000,0,0,0,000,0,0,0\x03\r\n"
    "\x02"
    "001,0,0,0,1,2,6,0,00000000,1,000\x03\r\n"
    "\x02"
    "1234,0\x03\r\n";
const std::string kPaperOutZpl =
    "\x02"
    "030,1,0,1218,000,0,0,0,000,0,0,0\x03\r\n"
    "\x02"
    "001,0,0,0,1,2,6,0,00000000,1,000\x03\r\n"
    "\x02"
    "1234,0\x03\r\n";

class PrinterStatusRouteTest : public ::testing::Test, public test::AgentFixture {
 protected:
  Response status(const std::string& query) {
    Response res;
    handlePrinterStatus(agent, request("GET", "/v1/status?" + query), res);
    return res;
  }
};

// Without lang the question is "~HS", the same as with zpl, while tspl sends ESC "!?" and gets one
// byte back. 0x11 reports head-open and paused, joined by a middle dot in the detail. A zero byte
// reports ready.
TEST_F(PrinterStatusRouteTest, NetworkPrintersAreAskedInTheirLanguageAndPrintNothing) {
  struct Case {
    const char* what;
    std::string lang, question, answer, body;
  } cases[] = {
      {"zpl by default, ready", "", "~HS", kReadyZpl,
       R"({"printer":"Desk","kind":"network","state":"ready","reasons":[],"jobs":0,)"
       R"("detail":"Ready"})"},
      {"zpl, out of labels", "&lang=zpl", "~HS", kPaperOutZpl,
       R"({"printer":"Desk","kind":"network","state":"stopped","reasons":["paper-out"],)"
       R"("jobs":0,"detail":"Out of labels"})"},
      {"tspl, head open and paused", "&lang=tspl", "\x1b!?", "\x11",
       R"({"printer":"Desk","kind":"network","state":"stopped","reasons":["head-open","paused"],)"
       R"("jobs":0,"detail":"Head open )"
       "\u00b7"
       R"( Paused"})"},
      {"tspl, ready (a zero byte)", "&lang=tspl", "\x1b!?", std::string(1, '\0'),
       R"({"printer":"Desk","kind":"network","state":"ready","reasons":[],"jobs":0,)"
       R"("detail":"Ready"})"},
  };
  for (const Case& c : cases) {
    FakePrinter printer;
    printer.answer(c.question, c.answer);
    // Each case uses a fresh FakePrinter on a new port, so the old "Desk" is removed first.
    // addNetPrinter keeps duplicate names, and the lookup would take the first.
    removeNet(agent.settings, "Desk");
    addNetPrinter({"Desk", "127.0.0.1", printer.port()});
    Response res = status("printer=Desk" + c.lang);
    EXPECT_EQ(res.status, 200) << c.what;
    EXPECT_EQ(res.body, c.body + "\n") << c.what;
    // The question was all the printer got, and the connection was closed after it.
    EXPECT_EQ(printer.waitForJobs(1), std::vector<std::string>{c.question}) << c.what;
  }
}

// The port comes from a FakePrinter destroyed at once, so connecting to it fails. A printer that
// gives no answer within 3 s, or an unreadable one, reports unknown with a hint. A printer that
// cannot be reached reports offline and gives its host and port.
TEST_F(PrinterStatusRouteTest, SilentUnreadableAndUnreachablePrinters) {
  FakePrinter silent;
  FakePrinter chatty;
  chatty.answer("~HS", "HELLO\r\n\x03\x03\x03");
  uint16_t closedPort;
  { closedPort = FakePrinter().port(); }
  addNetPrinter({"Silent", "127.0.0.1", silent.port()});
  addNetPrinter({"Chatty", "127.0.0.1", chatty.port()});
  addNetPrinter({"Gone", "127.0.0.1", closedPort});
  EXPECT_EQ(status("printer=Silent").body,
            R"({"printer":"Silent","kind":"network","state":"unknown","reasons":[],"jobs":0,)"
            R"("detail":"Silent did not answer within 3 s. Zebra printers stay silent while out )"
            R"(of labels or ribbon, or with the head open"})"
            "\n");
  EXPECT_EQ(status("printer=Chatty").body,
            R"({"printer":"Chatty","kind":"network","state":"unknown","reasons":[],"jobs":0,)"
            R"("detail":"Chatty gave an answer that could not be read. Is it set to ZPL?"})"
            "\n");
  EXPECT_EQ(status("printer=Gone").body,
            R"({"printer":"Gone","kind":"network","state":"offline","reasons":[],"jobs":0,)"
            R"("detail":"can't reach Gone at 127.0.0.1:)" +
                std::to_string(closedPort) +
                R"(. Check it is on and on the same network"})"
                "\n");
}

TEST_F(PrinterStatusRouteTest, InstalledPrintersUnknownNamesAndLanguages) {
  // For an installed printer, lang is ignored even when it is tspl. The condition's state,
  // reasons, job count and detail are passed through.
  spooler.printers = {{"Zebra", "", ""}};
  spooler.conditions["Zebra"] = {QueueCondition::State::Stopped, {"paused"}, 4, "Paused by Ann"};
  Response res = status("printer=Zebra&lang=tspl");
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body,
            R"({"printer":"Zebra","kind":"installed","state":"stopped","reasons":["paused"],)"
            R"("jobs":4,"detail":"Paused by Ann"})"
            "\n");

  // An unknown name gives 404. A bad lang gives 400 even for a known printer, because the language
  // is checked before the lookup.
  res = status("printer=Nope");
  EXPECT_EQ(res.status, 404);
  EXPECT_EQ(res.body, "{\"error\":\"printer \u201cNope\u201d not found\"}\n");
  res = status("printer=Zebra&lang=epl");
  EXPECT_EQ(res.status, 400);
  EXPECT_EQ(res.body, "{\"error\":\"lang must be zpl or tspl\"}\n");

  // A spooler error is not turned into a failure: the reply shows state unknown with the error
  // text as the detail.
  spooler.conditionError = "the print system does not answer";
  EXPECT_EQ(status("printer=Zebra").body,
            R"({"printer":"Zebra","kind":"installed","state":"unknown","reasons":[],"jobs":0,)"
            R"("detail":"the print system does not answer"})"
            "\n");
}

}  // namespace
}  // namespace tw
