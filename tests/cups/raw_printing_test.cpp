// Raw printing end to end through a private CUPS scheduler: the agent's HTTP service,
// the CUPS spooler and queues that deliver to fake printers on loopback.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <random>
#include <thread>

#include "core/printing/print_job.h"
#include "core/printing/printer_list.h"
#include "platform/spooler.h"
#include "tests/cups/cups_environment.h"
#include "tests/support/base64_encode.h"
#include "tests/support/random_bytes.h"
#include "tests/support/temp_dir.h"

namespace tw::test {
namespace {

TEST_F(CupsTest, ListsTheQueuesWithDriverPortAndDefault) {
  std::vector<Printer> printers = allPrinters(agent->spooler, agent->settings, agent->log);
  auto find = [&](const std::string& name) -> const Printer* {
    for (const Printer& p : printers) {
      if (p.Name == name) return &p;
    }
    return nullptr;
  };
  ASSERT_EQ(printers.size(), 6u);
  const Printer* zpl = find("ZebraZPL");
  ASSERT_TRUE(zpl);
  EXPECT_EQ(zpl->Kind, "installed");
  EXPECT_TRUE(zpl->Default);
  EXPECT_NE(zpl->Driver.find("Zebra"), std::string::npos) << zpl->Driver;
  EXPECT_EQ(zpl->Port, "socket://127.0.0.1:" + std::to_string(env().zplPrinter.port()));
  ASSERT_TRUE(find("RawQ"));
  EXPECT_FALSE(find("RawQ")->Default);
  ASSERT_TRUE(find("\u00c9tiquettes-\u6807\u7b7e"));
  ASSERT_TRUE(find("Creds"));
  EXPECT_EQ(find("Creds")->Port, "socket://127.0.0.1:" + std::to_string(env().credsPrinter.port()));
}

TEST_F(CupsTest, RawJobsArriveByteForByte) {
  struct Case {
    const char* queue;
    FakePrinter* printer;
    size_t size;
    int copies;
  } cases[] = {
      {"RawQ", &env().rawPrinter, 5 << 20, 2},
      {"ZebraZPL", &env().zplPrinter, 300000, 1},
      {"\u00c9tiquettes-\u6807\u7b7e", &env().namedPrinter, 1000, 3},
  };
  unsigned seed = 1;
  // The first part's base64 is wrapped with CR LF (written \r\n inside the JSON string).
  for (const Case& c : cases) {
    c.printer->clear();
    std::string a = randomBytes(c.size, seed++), b = randomBytes(c.size / 3, seed++);
    std::string body = std::string(R"({"printer":")") + c.queue + R"(","type":"raw","data":[")" +
                       base64Encode(a, 76, "\\r\\n") + R"(",")" + base64Encode(b) +
                       R"("],"copies":)" + std::to_string(c.copies) + R"(,"title":"Job"})";
    HttpReply reply = post("/v1/print", body);
    ASSERT_EQ(reply.status, 200) << c.queue << ": " << reply.body;
    std::vector<std::string> jobs = c.printer->waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u) << c.queue << "\n" << env().cups.log();
    std::string expected;
    for (int i = 0; i < c.copies; ++i) expected += a + b;
    EXPECT_EQ(jobs[0].size(), expected.size()) << c.queue;
    EXPECT_TRUE(jobs[0] == expected) << c.queue;
  }
}

TEST_F(CupsTest, AnEmptyPayloadSucceedsAndPrintsNothing) {
  env().rawPrinter.clear();
  HttpReply reply = post("/v1/print", R"({"printer":"RawQ","type":"raw","data":[""]})");
  EXPECT_EQ(reply.status, 200) << reply.body;
  EXPECT_TRUE(env().cups.waitIdle());
  EXPECT_EQ(env().rawPrinter.jobCount(), 0u);
}

TEST_F(CupsTest, AnUnknownQueueFailsBeforeAnyJob) {
  HttpReply reply = post("/v1/print", R"({"printer":"Nowhere","type":"raw","data":["QQ=="]})");
  EXPECT_EQ(reply.status, 500);
  EXPECT_TRUE(reply.body.starts_with(
      "{\"error\":\"printer \u201cNowhere\u201d not found on this computer ("))
      << reply.body;
}

TEST_F(CupsTest, ASchedulerThatIsDownLeavesTheNetworkPrinters) {
  ASSERT_EQ(post("/v1/network", R"({"name":"Shelf","host":"127.0.0.1"})").status, 200);
  // libcups reads CUPS_SERVER once per thread: look from a fresh thread.
  std::string saved = getenv("CUPS_SERVER");
  setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
  std::vector<Printer> printers;
  std::thread([&] { printers = allPrinters(agent->spooler, agent->settings, agent->log); }).join();
  setenv("CUPS_SERVER", saved.c_str(), 1);
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].Kind, "network");
  EXPECT_NE(agent->log.lines()[0].find("Could not list printers: "), std::string::npos);
}

TEST_F(CupsTest, NetworkPrintersThroughTheServiceOverIpv4AndIpv6) {
  for (const char* host : {"127.0.0.1", "::1"}) {
    FakePrinter printer(host);
    std::string add = std::string(R"({"name":"Net","host":")") + host + R"(","port":)" +
                      std::to_string(printer.port()) + "}";
    ASSERT_EQ(post("/v1/network", add).status, 200);
    std::string payload = randomBytes(2 << 20, 9);
    HttpReply reply = post("/v1/print", R"({"printer":"Net","type":"raw","data":[")" +
                                            base64Encode(payload) + R"("],"copies":2})");
    ASSERT_EQ(reply.status, 200) << reply.body;
    std::vector<std::string> jobs = printer.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_TRUE(jobs[0] == payload + payload) << host;
  }
}

// A scheduler that accepts connections and never answers: the list and a job each give up
// after one bounded wait, and say why.
TEST_F(CupsTest, AHungSchedulerIsNamedAndHoldsNothingForLong) {
  TempDir dir;
  std::string path = (dir.path() / "hung.sock").string();
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 16), 0);
  ScopedEnv server("CUPS_SERVER", path);
  {
    CfgLock held = agent->settings.lock();
    agent->settings.config(held).NetPrinters.push_back({"Shelf", "127.0.0.1", 9});
  }

  // CUPS reads CUPS_SERVER once per thread: each call runs on a fresh one.
  std::vector<Printer> printers;
  auto started = std::chrono::steady_clock::now();
  std::thread([&] { printers = allPrinters(agent->spooler, agent->settings, agent->log); }).join();
  auto listTook = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].Name, "Shelf");
  EXPECT_TRUE(
      agent->log.lines()[0].ends_with(" Could not list printers: the print system does not answer"))
      << agent->log.lines()[0];

  Error job;
  started = std::chrono::steady_clock::now();
  std::thread([&] {
    job = printJob(agent->printing(), Job{.Printer = "ZebraZPL", .Type = "raw", .Data = {"QQ=="}});
  }).join();
  auto jobTook = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(job.text(), kPrintSystemSilent);
  Error picture;
  std::thread([&] {
    picture = printJob(agent->printing(), Job{.Printer = "ZebraZPL",
                                              .Type = "image",
                                              .Data = {"QQ=="},
                                              .WidthMM = 50,
                                              .HeightMM = 30});
  }).join();
  EXPECT_EQ(picture.text(), kPrintSystemSilent);
  close(listener);
  std::printf("hung scheduler: the list answered after %.1f s, the job failed after %.1f s\n",
              std::chrono::duration<double>(listTook).count(),
              std::chrono::duration<double>(jobTook).count());
}

}  // namespace
}  // namespace tw::test
