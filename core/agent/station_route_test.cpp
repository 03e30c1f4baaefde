/*
 * Tests the station settings handler by calling it directly with built requests, with two spooler
 * printers available. A last test starts a full service against a fake relay to show that pairing
 * wakes the station loop early.
 */
#include "core/agent/station_route.h"

#include <gtest/gtest.h>

#include "core/agent/start.h"
#include "core/json/writer.h"
#include "tests/support/agent_fixture.h"
#include "tests/support/fake_relay.h"
#include "tests/support/http_client.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using test::FakeRelay;

// 40 characters, inside the accepted length range.
const std::string kCode(40, 'c');

class StationRouteTest : public ::testing::Test, public test::AgentFixture {
 protected:
  void SetUp() override { spooler.printers = {{"Zebra", "", ""}, {"Other", "", ""}}; }
  // Writes the settings in memory only; nothing is saved to the file.
  void configure(const std::string& token, const std::string& printer, bool on) {
    CfgLock held = agent.settings.lock();
    Config& cfg = agent.settings.config(held);
    cfg.StationToken = token;
    cfg.StationPrinter = printer;
    cfg.StationOn = on;
  }
  Response post(const std::string& body) {
    Response res;
    handleStation(agent, request("POST", "/v1/station", body), res);
    return res;
  }
};

TEST_F(StationRouteTest, PairingCodesAreCheckedAndAllOrNothingIsApplied) {
  configure("", "", false);
  // The lengths 31 and 97 fail, while 32 and 96 pass below. A '.', '+', space, newline or
  // non-ASCII byte also fails, while '-' and '_' pass.
  for (const std::string& bad :
       {std::string(31, 'a'), std::string(97, 'a'), std::string(40, 'a') + ".",
        std::string(40, 'a') + "+", std::string(20, 'a') + " " + std::string(20, 'a'),
        std::string(40, 'a') + "\n", std::string(39, 'a') + "\xc3\xa9"}) {
    std::string token;
    json::appendQuoted(token, bad);
    Response res = post(R"({"token":)" + token + R"(,"printer":"Zebra","on":true})");
    EXPECT_EQ(res.status, 400);
    EXPECT_EQ(res.body, "{\"error\":\"bad pairing code\"}\n");
  }
  CfgLock held = agent.settings.lock();
  EXPECT_EQ(agent.settings.config(held).StationPrinter, "");
  EXPECT_FALSE(agent.settings.config(held).StationOn);
  EXPECT_FALSE(agent.stationWake.pending());
  EXPECT_TRUE(agent.log.lines().empty());
  // The lock must be released before the next post, because handleStation takes it too.
  held.unlock();
  for (const std::string& good : {std::string(32, 'a'), std::string(96, 'Z'),
                                  std::string("abc-DEF_0123456789abcdefghijklmnopqrstuvwxyz")}) {
    EXPECT_EQ(post(R"({"token":")" + good + R"("})").status, 200) << good;
  }
}

TEST_F(StationRouteTest, SettingsChangesAreSavedWokenLoggedAndAnsweredWithTheStatus) {
  configure("", "", false);
  Response res = post(R"({"token":")" + kCode + R"(","printer":"Zebra","on":true})");
  EXPECT_EQ(res.status, 200);
  EXPECT_NE(res.body.find("\"paired\":true"), std::string::npos);
  EXPECT_EQ(res.body.find(kCode), std::string::npos) << "the code itself is never shown";
  EXPECT_TRUE(agent.stationWake.pending());
  // lines()[0] is the newest line, so each later check reads the line just written.
  EXPECT_TRUE(agent.log.lines()[0].ends_with(" Phone printing on, printing on Zebra"));
  EXPECT_NE(system.files["/config/Tagwright Agent/config.json"].find("\"stationOn\": true"),
            std::string::npos);

  post(R"({"on":false,"printer":null})");
  EXPECT_TRUE(agent.log.lines()[0].ends_with(" Phone printing off"));
  // An empty token clears the pairing. An empty printer still gives the "on" wording, ending in an
  // empty name.
  post(R"({"token":"","on":true,"printer":""})");
  EXPECT_TRUE(agent.log.lines()[0].ends_with(" Phone printing on, printing on "));
  // An empty body changes nothing but is still saved, woken and logged: four lines in all.
  Response cleared = post("{}");
  EXPECT_NE(cleared.body.find("\"paired\":false"), std::string::npos);
  EXPECT_EQ(agent.log.lines().size(), 4u);
  EXPECT_EQ(post(R"({"on":"yes"})").status, 400);
}

TEST(StationLoop, AWakeBringsTheNextTurnForward) {
  FakeRelay relay;
  test::FakeSystem system;
  system.files["/config/Tagwright Agent/config.json"] =
      R"({"server":")" + relay.address() + R"(","stationPrinter":"Zebra","stationOn":true})";
  test::FakeSpooler spooler;
  test::FakePictureDriver driver;
  Agent agent(system, spooler, driver);
  auto service = AgentService::start(agent, "127.0.0.1", 0, HostMode::Agent);
  ASSERT_TRUE(service);
  // Not paired: the loop is idle for 30 s, unless woken.
  test::HttpReply reply =
      test::call(service->port(), "POST", "/v1/station", R"({"token":")" + kCode + R"("})");
  ASSERT_EQ(reply.status, 200);
  auto deadline = std::chrono::steady_clock::now() + 5s;
  // Polls for up to 5 s, far less than the idle wait, for a hello followed by a pull.
  while (relay.targets().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  // The loop's first turn may itself see the new code; then the pending wake brings one
  // more pull at once. Either way the relay is called within moments, not after 30 s.
  std::vector<std::string> targets = relay.targets();
  ASSERT_GE(targets.size(), 2u);
  EXPECT_EQ(targets[0], "/api/queue/hello");
  EXPECT_EQ(targets[1], "/api/queue/pull");
}

}  // namespace
}  // namespace tw
