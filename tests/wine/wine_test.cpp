// Tagwright.exe, cross-built with MinGW-w64, under Wine: the Windows faces of the platform
// layer (winspool, GDI, the registry, the link handler) against real peers on loopback.
// Wine's printers are the private CUPS scheduler's queues.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <random>
#include <thread>

#include "tests/support/base64_encode.h"
#include "tests/support/cups_sandbox.h"
#include "tests/support/fake_printer.h"
#include "tests/support/http_client.h"
#include "tests/support/png_encode.h"
#include "tests/support/process.h"
#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
// The fixed port the agent listens on. A second agent finds it already taken.
constexpr uint16_t kPort = 41951;

pid_t spawnWith(const std::vector<std::string>& args, const fs::path& output) {
  return spawnProcess(args, output);
}

// On timeout the process is killed and reaped and -1 is returned, so a hung program fails the
// check instead of lingering.
int waitFor(pid_t pid, std::chrono::seconds limit = 60s) {
  std::optional<int> status = waitProcess(pid, limit);
  if (!status) {
    kill(pid, SIGKILL);
    (void)waitProcess(pid, 10s);
    return -1;
  }
  return *status;
}

// One Wine prefix, scheduler and agent for the whole binary: Wine's first start takes long,
// and it reads its printers from CUPS when a process starts, so the queues come first.
struct World {
  TempDir dir;
  FakePrinter rawPrinter, picturePrinter;
  // Declared after the printers, so the scheduler is built after them and torn down before them.
  // dir, declared first, is removed last.
  CupsSandbox cups;
  pid_t agent = -1;
  bool ready = false;

  // Order matters: the queues must exist before Wine starts, since Wine reads its printers from
  // CUPS when a process starts. The agent starts last.
  World() {
    useWinePrefix(dir.path());
    // Without a scheduler, or without either queue, ready stays false and every test's SetUp fails
    // with the logs.
    if (!cups.running() || !cups.addQueue("WineRaw", rawPrinter.port(), {"-m", "raw"}) ||
        !cups.addQueue("WinePictures", picturePrinter.port(), {"-m", "raw"})) {
      return;
    }
    (void)startWine(dir.path());
    agent =
        spawnWith({"wine", TAGWRIGHT_EXE, "-portable", "-background"}, dir.path() / "agent.log");
    // Up to 600 tries, 100 ms apart (about 60 s), for the agent to answer /v1/info.
    for (int i = 0; i < 600; ++i) {
      if (sendRaw(kPort, makeRequest("GET", "/v1/info")).status == 200) {
        ready = true;
        return;
      }
      std::this_thread::sleep_for(100ms);
    }
  }
  ~World() {
    // The agent is stopped before the Wine server it runs under.
    if (agent > 0) kill(agent, SIGTERM), waitFor(agent, 10s);
    stopWine(dir.path());
  }
  static World& get() {
    // Built the first time a test uses it and destroyed at program exit, so all tests share one
    // prefix, one scheduler and one agent.
    static World world;  // the agent and the Wine server are stopped when the tests end
    return world;
  }
};

class WineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The agent log and the scheduler log explain why the world did not come up.
    ASSERT_TRUE(world().ready) << readText(world().dir.path() / "agent.log") << world().cups.log();
  }
  World& world() { return World::get(); }
};

TEST_F(WineTest, TheStatusRecordSaysWindows) {
  HttpReply info = sendRaw(kPort, makeRequest("GET", "/v1/info"));
  EXPECT_EQ(info.status, 200);
  EXPECT_NE(info.body.find("\"os\":\"windows\""), std::string::npos) << info.body;
}

TEST_F(WineTest, ThePrinterListComesFromTheSpooler) {
  HttpReply list = sendRaw(kPort, makeRequest("GET", "/v1/printers"));
  EXPECT_NE(list.body.find("{\"name\":\"WineRaw\""), std::string::npos) << list.body;
  EXPECT_NE(list.body.find("\"kind\":\"installed\""), std::string::npos);
}

TEST_F(WineTest, AnInstalledPrintersStatusComesFromTheSpooler) {
  HttpReply status = sendRaw(kPort, makeRequest("GET", "/v1/status?printer=WineRaw"));
  EXPECT_EQ(status.status, 200);
  EXPECT_EQ(status.body,
            R"({"printer":"WineRaw","kind":"installed","state":"ready","reasons":[],"jobs":0,)"
            R"("detail":"Ready"})"
            "\n");
  HttpReply missing = sendRaw(kPort, makeRequest("GET", "/v1/status?printer=Nowhere"));
  EXPECT_EQ(missing.status, 404) << missing.body;
}

TEST_F(WineTest, ARawJobReachesThePrinterByteForByte) {
  // 3 << 20 is 3 MiB of seeded random bytes, so any lost or changed byte shows.
  std::string payload = randomBytes(3 << 20, 5);
  world().rawPrinter.clear();
  HttpReply reply = call(kPort, "POST", "/v1/print",
                         R"({"printer":"WineRaw","type":"raw","data":[")" + base64Encode(payload) +
                             R"("],"copies":2})");
  ASSERT_EQ(reply.status, 200) << reply.body;
  std::vector<std::string> jobs = world().rawPrinter.waitForJobs(1, 60s);
  ASSERT_EQ(jobs.size(), 1u);
  // Two copies arrive as one job that holds the payload twice.
  EXPECT_TRUE(jobs[0] == payload + payload) << jobs[0].size();
}

TEST_F(WineTest, APictureJobCompletesThroughTheDriver) {
  world().picturePrinter.clear();
  HttpReply reply =
      call(kPort, "POST", "/v1/print",
           R"({"printer":"WinePictures","type":"image","data":[")" +
               base64Encode(solidPng(40, 20, 0x000000FF)) + R"("],"widthMm":50,"heightMm":30})");
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(world().picturePrinter.waitForJobs(1, 60s).size(), 1u);
  // This data cannot be read as a picture, and the error names it as picture 1.
  HttpReply bad = call(kPort, "POST", "/v1/print",
                       R"({"printer":"WinePictures","type":"image","data":["QUJD"],)"
                       R"("widthMm":50,"heightMm":30})");
  EXPECT_EQ(bad.body, "{\"error\":\"picture 1 could not be read\"}\n");
}

TEST_F(WineTest, TheSignInEntryRoundTripsThroughTheRunKey) {
  HttpReply on = call(kPort, "POST", "/v1/autostart", R"({"on":true})");
  EXPECT_NE(on.body.find("\"autoStart\":true"), std::string::npos) << on.body;
  HttpReply off = call(kPort, "POST", "/v1/autostart", R"({"on":false})");
  EXPECT_NE(off.body.find("\"autoStart\":false"), std::string::npos) << off.body;
  // After the entry has been removed, a third call with no on member must still answer 200.
  EXPECT_EQ(call(kPort, "POST", "/v1/autostart", "{}").status, 200) << "removing twice succeeds";
}

TEST_F(WineTest, LinksGoToTheSystemsHandler) {
  ASSERT_EQ(call(kPort, "POST", "/v1/open", R"({"url":"https://example.com/help?a=1&b=2"})").status,
            200);
  fs::path opened = world().dir.path() / "opened.txt";
  // Polls up to 300 times, 100 ms apart (about 30 s), for the xdg-open script to write opened.txt.
  for (int i = 0; i < 300 && readText(opened).empty(); ++i) std::this_thread::sleep_for(100ms);
  // The whole URL, with its query and the &, must arrive intact.
  EXPECT_NE(readText(opened).find("https://example.com/help?a=1&b=2"), std::string::npos);
}

TEST_F(WineTest, ASecondAgentFindsThePortTaken) {
  fs::path log = world().dir.path() / "second.log";
  pid_t second = spawnWith({"wine", TAGWRIGHT_EXE, "-portable", "-background"}, log);
  // The second agent exits with 0 after finding the port taken, and the first agent keeps running.
  EXPECT_EQ(waitFor(second), 0);
  EXPECT_NE(readText(log).find("Print Agent already running; using it"), std::string::npos)
      << readText(log);
}

}  // namespace
}  // namespace tw::test
