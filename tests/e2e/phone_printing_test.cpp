// Phone printing through the built program: a relay queue on loopback hands it a job,
// which reaches a network printer and is reported done.
#include <gtest/gtest.h>
#include <signal.h>

#include <fstream>
#include <thread>

#include "tests/e2e/program.h"
#include "tests/support/fake_printer.h"
#include "tests/support/fake_relay.h"
#include "tests/support/http_client.h"
#include "tests/support/temp_dir.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;

TEST(PhonePrinting, APulledJobIsPrintedAndReportedDone) {
  TempDir home;
  FakeRelay relay;
  FakePrinter printer;
  // The relay answers the agent's pull with one job; the agent is expected to send that job's prn
  // payload to the printer as exactly the bytes checked below.
  relay.queue("pull", {200, R"({"jobs":[{"id":"p1","title":"From phone","prn":"XlhBXlha"}]})"});
  // The settings go under XDG_CONFIG_HOME, which Program sets to home/config. They point the agent
  // at the relay and at one network printer named Shelf on the fake printer's port.
  std::filesystem::create_directories(home.path() / "config/Tagwright Agent");
  std::ofstream(home.path() / "config/Tagwright Agent/config.json")
      << R"({"server":")" << relay.address() << R"(","netPrinters":[{"name":"Shelf",)"
      << R"("host":"127.0.0.1","port":)" << printer.port() << "}]}";

  // 41951 is the port the agent serves on.
  Program agent(home.path(), {"-background", "-portable"});
  ASSERT_TRUE(waitForPort(41951));
  // Pairing sends a 48-character code and the printer name; the same code must reach the relay as
  // the X-Station header and must never show up in the log.
  HttpReply paired =
      call(41951, "POST", "/v1/station",
           R"({"token":")" + std::string(48, 'x') + R"(","printer":"Shelf","on":true})");
  ASSERT_EQ(paired.status, 200) << paired.body;

  EXPECT_EQ(printer.waitForJobs(1, 10s), std::vector<std::string>{"^XA^XZ"});
  // The done report can come after the printer has the job, so this polls every 10 ms for up to 10
  // s until the relay has seen hello, pull and done.
  auto deadline = std::chrono::steady_clock::now() + 10s;
  while (relay.requests().size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
  }
  std::vector<FakeRelay::Recorded> r = relay.requests();
  ASSERT_GE(r.size(), 3u);
  EXPECT_EQ(r[0].target, "/api/queue/hello");
  EXPECT_EQ(r[1].target, "/api/queue/pull");
  EXPECT_EQ(r[2].target, "/api/queue/done");
  EXPECT_EQ(r[2].body, R"({"id":"p1","ok":true})");
  EXPECT_EQ(r[0].header("X-Station"), std::string(48, 'x'));

  HttpReply info = sendRaw(41951, makeRequest("GET", "/v1/info"));
  // After a good round, info must show an empty error and a lastSeen other than the zero time.
  EXPECT_NE(info.body.find("\"error\":\"\""), std::string::npos);
  EXPECT_EQ(info.body.find("\"lastSeen\":\"0001-01-01T00:00:00Z\""), std::string::npos);
  EXPECT_TRUE(agent.waitForStderr("Printed phone job From phone on Shelf"));
  EXPECT_EQ(agent.stderrText().find(std::string(48, 'x')), std::string::npos)
      << "the pairing code is never logged";
  // SIGTERM must end the agent with status 0.
  agent.signal(SIGTERM);
  EXPECT_EQ(agent.waitExit(), 0);
}

}  // namespace
}  // namespace tw::test
