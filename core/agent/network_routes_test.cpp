/*
 * Drives handleAddNetwork and handleDeleteNetwork through AgentFixture. Its agent, its request()
 * builder and its addNetPrinter and netPrinters helpers give direct access to the saved list of
 * network printers. The tests cover default names and ports, trimming, host checks, replacement by
 * name, name cutting, removal by decoded query parameter, and findNet.
 */
#include "core/agent/printing_routes.h"

#include <gtest/gtest.h>

#include "core/printing/network_printers.h"
#include "tests/support/agent_fixture.h"

namespace tw {
namespace {

class NetworkPrintersTest : public ::testing::Test, public test::AgentFixture {
 protected:
  Response add(const std::string& body) {
    Response res;
    handleAddNetwork(agent, request("POST", "/v1/network", body), res);
    return res;
  }
  Response remove(const std::string& target) {
    Response res;
    handleDeleteNetwork(agent, request("DELETE", target), res);
    return res;
  }
};

// A missing name becomes "Network printer <host>" and a missing port becomes 9100. Trimming
// removes a non-breaking space as well as blanks, so an all-blank name counts as missing. Keys
// such as "NAME" and "Host" match regardless of case, and the list is written to the saved config
// file.
TEST_F(NetworkPrintersTest, AddingFillsDefaultsTrimsAndLogs) {
  EXPECT_EQ(add(R"({"host":"10.0.0.7"})").body, "{\"ok\":true}\n");
  EXPECT_EQ(add(R"({"name":" \u00a0 ","host":" fe80::1 ","port":9101})").status, 200);
  EXPECT_EQ(add(R"({"NAME":"Top shelf","Host":"printer.local","port":65535})").status, 200);
  EXPECT_EQ(netPrinters(), (std::vector<NetPrinter>{{"Network printer 10.0.0.7", "10.0.0.7", 9100},
                                                    {"Network printer fe80::1", "fe80::1", 9101},
                                                    {"Top shelf", "printer.local", 65535}}));
  std::vector<std::string> log = agent.log.lines();
  ASSERT_EQ(log.size(), 3u);
  // lines() lists the newest line first, so log[2] is the first add.
  EXPECT_TRUE(log[2].ends_with(" Added network printer Network printer 10.0.0.7 (10.0.0.7:9100)"));
  EXPECT_NE(system.files["/config/Tagwright Agent/config.json"].find("printer.local"),
            std::string::npos);
}

// Every host or port fault gives the same message: an empty or blank host, a port below 0 or above
// 65535, a host over 253 bytes, or a host with an inner blank, slash or backslash. A 253-byte host
// still passes, and so does a colon inside the host. A body that cannot be decoded gets a
// different 400 message.
TEST_F(NetworkPrintersTest, BadHostsAndPortsAreRefusedWithOneMessage) {
  std::string host253(253, 'h'), host254(254, 'h');
  for (const std::string& body :
       {std::string(R"({"host":""})"), std::string(R"({"host":"   "})"),
        std::string(R"({"host":"10.0.0.7","port":-1})"),
        std::string(R"({"host":"10.0.0.7","port":65536})"), R"({"host":")" + host254 + "\"}",
        std::string(R"({"host":"10.0.0 .7"})"), std::string(R"({"host":"10.0.0.7/24"})"),
        std::string(R"({"host":"a\\b"})")}) {
    Response res = add(body);
    EXPECT_EQ(res.status, 400) << body;
    EXPECT_EQ(res.body,
              "{\"error\":\"type the printer's IP address, for example 192.168.1.50\"}\n");
  }
  EXPECT_TRUE(netPrinters().empty());
  EXPECT_EQ(add(R"({"host":")" + host253 + "\"}").status, 200);
  EXPECT_EQ(add(R"({"host":"192.168.1.50:9100"})").status, 200);
  Response unreadable = add(R"({"port":"9100"})");
  EXPECT_EQ(unreadable.status, 400);
  EXPECT_NE(unreadable.body,
            "{\"error\":\"type the printer's IP address, for example 192.168.1.50\"}\n");
}

// Names are compared case-sensitively, so "a" is kept beside "A". The second "A" removes the first
// one and is appended at the end.
TEST_F(NetworkPrintersTest, ASavedNameIsReplacedAndMovesToTheEnd) {
  add(R"({"name":"A","host":"1.1.1.1"})");
  add(R"({"name":"B","host":"2.2.2.2"})");
  add(R"({"name":"a","host":"3.3.3.3"})");
  add(R"({"name":"A","host":"4.4.4.4","port":1})");
  EXPECT_EQ(netPrinters(),
            (std::vector<NetPrinter>{
                {"B", "2.2.2.2", 9100}, {"a", "3.3.3.3", 9100}, {"A", "4.4.4.4", 1}}));
}

// Names are cut to 80 bytes, so 81 'n' becomes 80 'n' and the next add with 80 'n' replaces it. 79
// 'e' plus the two-byte é makes 81 bytes. Cutting at 80 would split é, so the name keeps 79 bytes.
TEST_F(NetworkPrintersTest, LongNamesAreCutAtACharacterBoundary) {
  std::string ascii(81, 'n');
  add(R"({"name":")" + ascii + R"(","host":"h1"})");
  add(R"({"name":")" + std::string(80, 'n') + R"(","host":"h2"})");  // same cut name: replaces
  std::string accented = std::string(79, 'e') + "\u00e9";            // 81 bytes
  add(R"({"name":")" + accented + R"(","host":"h3"})");
  EXPECT_EQ(netPrinters(), (std::vector<NetPrinter>{{std::string(80, 'n'), "h2", 9100},
                                                    {std::string(79, 'e'), "h3", 9100}}));
}

// Removing an unknown name still answers ok and changes nothing. A request with no name parameter
// removes the printer saved with an empty name. "Label+%26%20Co" decodes to "Label & Co". Removal
// writes no log line.
TEST_F(NetworkPrintersTest, RemovingTakesTheDecodedNameParameter) {
  addNetPrinter({"Label & Co", "1.1.1.1", 9100});
  addNetPrinter({"", "2.2.2.2", 9100});
  addNetPrinter({"x", "3.3.3.3", 9100});
  EXPECT_EQ(remove("/v1/network?name=Nobody").body, "{\"ok\":true}\n");
  EXPECT_EQ(netPrinters().size(), 3u);
  remove("/v1/network");
  EXPECT_EQ(netPrinters().size(), 2u);
  remove("/v1/network?name=Label+%26%20Co");
  EXPECT_EQ(netPrinters(), (std::vector<NetPrinter>{{"x", "3.3.3.3", 9100}}));
  EXPECT_TRUE(agent.log.lines().empty());
}

// addNetPrinter can store two printers with one name. findNet returns the earlier one, and its
// lookup is case-sensitive.
TEST_F(NetworkPrintersTest, FindNetGivesTheFirstOfAName) {
  addNetPrinter({"Dup", "first", 1});
  addNetPrinter({"Dup", "second", 2});
  EXPECT_EQ(findNet(agent.settings, "Dup")->Host, "first");
  EXPECT_FALSE(findNet(agent.settings, "dup"));
}

}  // namespace
}  // namespace tw
