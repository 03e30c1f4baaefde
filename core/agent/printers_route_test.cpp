/*
 * Tests the printer list from handlePrinters. Installed printers come first, in the spooler's
 * order, followed by saved network printers, each marked with its kind. Empty driver and port
 * fields are left out, and only the spooler's default is marked. When the spooler fails, the
 * network printers are still listed.
 */
#include "core/agent/printing_routes.h"

#include <gtest/gtest.h>

#include "tests/support/agent_fixture.h"

namespace tw {
namespace {

class PrinterListTest : public ::testing::Test, public test::AgentFixture {
 protected:
  std::string list() {
    Response res;
    handlePrinters(agent, request("GET", "/v1/printers"), res);
    EXPECT_EQ(res.status, 200);
    return res.body;
  }
};

TEST_F(PrinterListTest, NothingAnywhereIsAnEmptyArray) {
  EXPECT_EQ(list(), "[]\n");
}

// A network printer's port shows as host:port, and '<' and '>' are escaped. A network printer that
// shares an installed printer's name is listed separately, and only the installed entry carries
// "default".
TEST_F(PrinterListTest, InstalledThenNetworkWithTheDefaultMarked) {
  spooler.printers = {{"Zebra", "ZDesigner ZD420-203dpi", "USB001"}, {"Bare", "", ""}};
  spooler.defaultName = "Zebra";
  addNetPrinter({"Shelf <1>", "fe80::1", 9100});
  addNetPrinter({"Zebra", "10.0.0.7", 9100});
  EXPECT_EQ(list(), R"([{"name":"Zebra","driver":"ZDesigner ZD420-203dpi","port":"USB001",)"
                    R"("kind":"installed","default":true},{"name":"Bare","kind":"installed"},)"
                    R"({"name":"Shelf \u003c1\u003e","port":"fe80::1:9100","kind":"network"},)"
                    R"({"name":"Zebra","port":"10.0.0.7:9100","kind":"network"}])"
                    "\n");
}

TEST_F(PrinterListTest, NoDefaultMarksNothing) {
  spooler.printers = {{"A", "", ""}};
  spooler.defaultName = "";
  EXPECT_EQ(list(), "[{\"name\":\"A\",\"kind\":\"installed\"}]\n");
}

// Every call with a failing spooler logs one line, so two calls leave two lines. The network
// printers are still returned each time.
TEST_F(PrinterListTest, AFailingSpoolerLeavesNetworkPrintersAndALogLineEachTime) {
  spooler.listError = "The RPC server is unavailable.";
  addNetPrinter({"Shelf", "10.0.0.7", 9100});
  EXPECT_EQ(list(), "[{\"name\":\"Shelf\",\"port\":\"10.0.0.7:9100\",\"kind\":\"network\"}]\n");
  list();
  std::vector<std::string> log = agent.log.lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].ends_with(" Could not list printers: The RPC server is unavailable."));
}

}  // namespace
}  // namespace tw
