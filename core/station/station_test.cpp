/*
 * Tests Station::turn against a fake relay, a fake spooler from the agent fixture and a clock the
 * tests move by hand. Each test sets the station settings with configure() and runs turns
 * directly. It then checks the relay's recorded targets and bodies, what reached the spooler, the
 * activity log and the station status.
 */
#include "core/station/station.h"

#include <gtest/gtest.h>

#include "core/json/writer.h"
#include "core/station/relay_queue.h"
#include "platform/http_client.h"
#include "tests/support/agent_fixture.h"
#include "tests/support/fake_relay.h"
#include "tests/support/http_client.h"

namespace tw {
namespace {

using namespace std::chrono_literals;
using test::FakeRelay;

// Time moves only when a test changes steady or wall, so the hello interval can be hit exactly.
class FakeClock : public StationClock {
 public:
  std::chrono::steady_clock::time_point steadyNow() override { return steady; }
  WallTime wallNow() override { return wall; }
  std::chrono::steady_clock::time_point steady{};
  WallTime wall = std::chrono::system_clock::from_time_t(1700000000);
};

// 40 characters, inside the 32 to 96 that a pairing code allows.
const std::string kCode(40, 'c');

class StationTest : public ::testing::Test, public test::AgentFixture {
 protected:
  void SetUp() override {
    // Two printers, so a test can switch the station from one to the other.
    spooler.printers = {{"Zebra", "", ""}, {"Other", "", ""}};
    configure(kCode, "Zebra", true);
  }
  void configure(const std::string& token, const std::string& printer, bool on,
                 std::string server = "") {
    CfgLock held = agent.settings.lock();
    Config& cfg = agent.settings.config(held);
    cfg.StationToken = token;
    cfg.StationPrinter = printer;
    cfg.StationOn = on;
    // An empty server means the fake relay's own address.
    cfg.Server = server.empty() ? relay.address() : server;
  }
  StationStatus status() {
    CfgLock held = agent.settings.lock();
    return agent.settings.status(held);
  }

  FakeRelay relay;
  FakeClock clock;
  std::unique_ptr<HttpClient> client =
      makeHttpClient({1000ms, kRelayMaxRedirects, kRelayMaxReplyBytes});
  Station station{agent.printing(), agent.log, agent.stationWake, *client, clock};
};

TEST_F(StationTest, PullsPrintsAndReportsEveryJobInReplyOrder) {
  // Job 2's prn fails the base64 check at byte 4, so only jobs 1 and 3 reach the spooler.
  relay.queue("pull", {200, R"({"jobs":[{"id":"1","title":"First","prn":"QUJD"},)"
                            R"({"id":"2","title":"Second","prn":"QU\nJ-"},)"
                            R"({"id":"3","title":"","prn":"WFla"}]})"});
  EXPECT_EQ(station.turn(), Station::kActiveWait);
  // The bytes of job 1, then job 3, in reply order.
  EXPECT_EQ(spooler.written, "ABCXYZ");
  std::vector<std::string> calls = spooler.takeCalls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "startDoc First"), 1);
  // The untitled job 3 prints under a default document name, not an empty one.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "startDoc Tagwright labels"), 1);

  std::vector<FakeRelay::Recorded> r = relay.requests();
  // One hello, one pull and one done per job.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].target, "/api/queue/hello");
  EXPECT_EQ(r[0].body, R"js({"name":"Zebra (Print Agent)"})js");
  EXPECT_EQ(r[1].target, "/api/queue/pull");
  EXPECT_EQ(r[1].body, "{}");
  EXPECT_EQ(r[2].body, R"({"id":"1","ok":true})");
  EXPECT_EQ(r[3].body, R"({"id":"2","note":"illegal base64 data at input byte 4","ok":false})");
  EXPECT_EQ(r[4].body, R"({"id":"3","ok":true})");

  std::vector<std::string> log = agent.log.lines();
  ASSERT_EQ(log.size(), 3u);
  // The log lists its newest line first, so job 3's line leads; its empty title leaves two spaces.
  EXPECT_TRUE(log[0].ends_with(" Printed phone job  on Zebra"));
  EXPECT_TRUE(log[1].ends_with(" Phone job failed: Second: illegal base64 data at input byte 4"));
  EXPECT_TRUE(log[2].ends_with(" Printed phone job First on Zebra"));
  EXPECT_EQ(status().lastSeen, clock.wall);
  EXPECT_EQ(status().lastErr, "");
}

TEST_F(StationTest, AJobThatCannotPrintIsReportedAndTheOthersGoOn) {
  // A printer that is not in the spooler's list.
  configure(kCode, "Missing", true);
  relay.queue("pull", {200, R"({"jobs":[{"id":"1","title":"T","prn":"QQ=="}]})"});
  EXPECT_EQ(station.turn(), Station::kActiveWait);
  std::vector<FakeRelay::Recorded> r = relay.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[2].body,
            R"({"id":"1","note":"printer )"
            "\u201cMissing\u201d not found on this computer (The printer name is invalid.)"
            R"(","ok":false})");
  // The print failure goes to the relay in the done note, while the cycle itself still counts as
  // good.
  EXPECT_EQ(status().lastErr, "");
}

TEST_F(StationTest, HelloIsSentWhenDueOrWhenThePairingChanges) {
  station.turn();
  clock.steady += 25s;  // exactly 25 s later: still recent
  station.turn();
  clock.steady += 1ms;
  station.turn();
  configure(kCode, "Other", true);  // a new printer needs a new hello at once
  station.turn();
  station.turn();
  // Five turns give eight targets: hello and pull at 0, pull only at 25 s, hello again at 25 s 1
  // ms, a hello forced by the new printer, then pull only.
  EXPECT_EQ(relay.targets(),
            (std::vector<std::string>{"/api/queue/hello", "/api/queue/pull", "/api/queue/pull",
                                      "/api/queue/hello", "/api/queue/pull", "/api/queue/hello",
                                      "/api/queue/pull", "/api/queue/pull"}));
}

TEST_F(StationTest, FailuresWaitLongerAndAreLoggedOncePerChange) {
  relay.queue("hello", {500, R"({"error":"station unknown"})"});
  relay.queue("hello", {500, R"({"error":"station unknown"})"});
  // A failed hello ends the cycle before the pull, and the same error twice logs one line.
  EXPECT_EQ(station.turn(), Station::kErrorWait);
  EXPECT_EQ(station.turn(), Station::kErrorWait);
  EXPECT_EQ(status().lastErr, "station unknown");
  EXPECT_EQ(relay.targets(),
            (std::vector<std::string>{"/api/queue/hello", "/api/queue/hello"}));  // no pull
  // With no failure queued, the next cycle succeeds and clears lastErr, so the later pull failure
  // logs again: two lines in all.
  EXPECT_EQ(station.turn(), Station::kActiveWait);
  EXPECT_EQ(status().lastErr, "");
  relay.queue("pull", {500, R"({"error":"station unknown"})"});
  EXPECT_EQ(station.turn(), Station::kErrorWait);
  std::vector<std::string> log = agent.log.lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_TRUE(log[0].ends_with(" Phone printing: station unknown"));
  EXPECT_TRUE(log[1].ends_with(" Phone printing: station unknown"));
  // After a failed pull the hello is not sent again until it is due.
  relay.clear();
  // The third turn's successful hello is still recent, since the clock never moved.
  station.turn();
  EXPECT_EQ(relay.targets(), std::vector<std::string>{"/api/queue/pull"});
}

TEST_F(StationTest, AnUnreachableRelayIsOneLogLineHoweverLongItLasts) {
  // Port 1 on the loopback refuses here, giving the unreachable error on each turn.
  configure(kCode, "Zebra", true, "http://127.0.0.1:1");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(station.turn(), Station::kErrorWait);
  EXPECT_EQ(status().lastErr, "can't reach Tagwright (check the internet)");
  ASSERT_EQ(agent.log.lines().size(), 1u);
}

TEST_F(StationTest, IdleWhenOffUnpairedOrWithoutPrinterAndThenStartsWithHello) {
  station.turn();
  for (auto [token, printer, on] :
       {std::tuple{kCode, "Zebra", false}, std::tuple{std::string(), "Zebra", true},
        std::tuple{kCode, "", true}}) {
    configure(token, printer, on);
    relay.clear();
    // Off, without a pairing code, or without a printer, the turn makes no request and returns the
    // idle wait.
    EXPECT_EQ(station.turn(), Station::kIdleWait);
    EXPECT_TRUE(relay.targets().empty());
  }
  configure(kCode, "Zebra", true);
  station.turn();  // within 25 s of the last hello, but idle in between
  // The loop's first turn may itself see the new code; then the pending wake brings one
  // more pull at once. Either way the relay is called within moments, not after 30 s.
  std::vector<std::string> targets = relay.targets();
  ASSERT_GE(targets.size(), 2u);
  // The idle turns cleared lastHello_, so the hello comes first even though the clock never moved.
  EXPECT_EQ(targets[0], "/api/queue/hello");
  EXPECT_EQ(targets[1], "/api/queue/pull");
}

}  // namespace
}  // namespace tw
