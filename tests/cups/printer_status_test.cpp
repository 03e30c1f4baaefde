// Installed printers' status read back from a private CUPS scheduler through the agent.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/cups/cups_environment.h"
#include "tests/support/base64_encode.h"
#include "tests/support/random_bytes.h"

namespace tw::test {
namespace {

class CupsStatusTest : public CupsTest {
 protected:
  HttpReply status(const std::string& printer) {
    return call(service->port(), "GET", "/v1/status?printer=" + printer);
  }
  // Asks until the answer is `want` or 20 s have passed; the last answer.
  std::string statusBecomes(const std::string& printer, const std::string& want) {
    std::string body;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    do {
      body = status(printer).body;
      if (body == want) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return body;
  }
};

TEST_F(CupsStatusTest, AQueueStoppedWithAReason) {
  FakePrinter printer;
  ASSERT_TRUE(env().cups.addQueue("Resting", printer.port(), {"-m", "raw"}));
  const std::string ready =
      R"({"printer":"Resting","kind":"installed","state":"ready","reasons":[],"jobs":0,)"
      R"("detail":"Ready"})"
      "\n";
  EXPECT_EQ(statusBecomes("Resting", ready), ready);
  // Names no queue can have, around a real one's.
  EXPECT_EQ(status("Resting%3Fx%3D1").status, 404);
  EXPECT_EQ(status("Resting%23x").status, 404);
  ASSERT_EQ(env().cups.run({"cupsdisable", "-r", "Out of labels, back at 3", "Resting"}), 0);
  const std::string stopped =
      R"({"printer":"Resting","kind":"installed","state":"stopped","reasons":["paused"],)"
      R"("jobs":0,"detail":"Out of labels, back at 3"})"
      "\n";
  EXPECT_EQ(statusBecomes("Resting", stopped), stopped);
  EXPECT_EQ(env().cups.run({"lpadmin", "-x", "Resting"}), 0);
  HttpReply gone = status("Resting");
  EXPECT_EQ(gone.status, 404);
  EXPECT_EQ(gone.body, "{\"error\":\"printer \u201cResting\u201d not found\"}\n");
}

TEST_F(CupsStatusTest, AQueueWhosePrinterNeverTakesItsJobs) {
  FakePrinter printer("127.0.0.1", FakePrinter::Mode::Stall);
  ASSERT_TRUE(env().cups.addQueue("Stuck", printer.port(), {"-m", "raw"}));
  // Bigger than the socket buffers, so the first job stays printing and the rest wait.
  std::string job = R"({"printer":"Stuck","type":"raw","data":[")" +
                    base64Encode(randomBytes(8 << 20, 5)) + R"("]})";
  for (int i = 0; i < 3; ++i) ASSERT_EQ(post("/v1/print", job).status, 200);
  const std::string busy =
      R"({"printer":"Stuck","kind":"installed","state":"busy","reasons":[],"jobs":3,)"
      R"("detail":"3 jobs waiting"})"
      "\n";
  EXPECT_EQ(statusBecomes("Stuck", busy), busy);
  env().cups.run({"cancel", "-a", "Stuck"});
  EXPECT_EQ(env().cups.run({"lpadmin", "-x", "Stuck"}), 0);
}

}  // namespace
}  // namespace tw::test
