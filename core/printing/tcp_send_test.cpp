/*
 * Exercises sendTCP, sendTCPWithin and writeDeadline against a local fake printer that listens on
 * a loopback port and collects what each connection sends as one job. The tests check the exact
 * bytes delivered, the message for printers that cannot be reached, and failures when the printer
 * stalls or drops the connection.
 */
#include "core/printing/tcp_send.h"

#include <gtest/gtest.h>

#include <random>

#include "tests/support/fake_printer.h"
#include "tests/support/random_bytes.h"

namespace tw {
namespace {

using test::FakePrinter;
using test::randomBytes;

TEST(SendTcp, DeadlineGrowsWithEveryWhole50000Bytes) {
  EXPECT_EQ(writeDeadline(0).count(), 30);
  EXPECT_EQ(writeDeadline(49999).count(), 30);
  EXPECT_EQ(writeDeadline(50000).count(), 31);
  // 1,048,576 / 50,000 = 20 whole steps, so 30 + 20 = 50 s.
  EXPECT_EQ(writeDeadline(1048576).count(), 50);
}

TEST(SendTcp, DeliversExactlyThePayloadOverIpv4AndIpv6) {
  // The empty middle part adds nothing. With two copies, the expected job is parts 0 and 2, twice.
  std::vector<std::string> parts = {randomBytes(3 << 20, 1), "", randomBytes(777, 2)};
  std::string expected = parts[0] + parts[2];
  expected += expected;
  // The same delivery must work over both IPv4 and IPv6 loopback.
  for (const char* address : {"127.0.0.1", "::1"}) {
    FakePrinter printer(address);
    ASSERT_FALSE(sendTCP("Shelf", address, printer.port(), RawPayload{parts, 2}));
    std::vector<std::string> jobs = printer.waitForJobs(1);
    ASSERT_EQ(jobs.size(), 1u) << address;
    EXPECT_TRUE(jobs[0] == expected) << address << ": got " << jobs[0].size() << " bytes";
  }
}

TEST(SendTcp, AnEmptyPayloadOpensAndClosesAConnection) {
  FakePrinter printer;
  std::vector<std::string> parts = {""};
  ASSERT_FALSE(sendTCP("Shelf", "127.0.0.1", printer.port(), RawPayload{parts, 3}));
  // An empty payload still makes one connection, which arrives as one empty job.
  EXPECT_EQ(printer.waitForJobs(1), std::vector<std::string>{""});
}

TEST(SendTcp, UnreachablePrintersGetOneMessage) {
  uint16_t closedPort;
  { closedPort = FakePrinter().port(); }  // a port nobody listens on any more
  std::vector<std::string> parts = {"x"};
  struct Case {
    std::string host;
    int64_t port;
  } cases[] = {
      {"127.0.0.1", closedPort},
      {"no-such-host.invalid", 9100},
      {"127.0.0.1:" + std::to_string(closedPort), 9100},  // dialled as [127.0.0.1:N]:9100
      {"127.0.0.1", 70000},
  };
  for (const Case& c : cases) {
    Error e = sendTCP("Shelf", c.host, c.port, RawPayload{parts, 1});
    EXPECT_EQ(e.text(), "can't reach Shelf at " + c.host + ":" + std::to_string(c.port) +
                            ". Check it is on and on the same network");
  }
}

TEST(SendTcp, APrinterThatStopsReadingOrDropsTheConnectionFailsTheJob) {
  std::vector<std::string> parts = {randomBytes(32 << 20, 3)};
  {
    FakePrinter stalled("127.0.0.1", FakePrinter::Mode::Stall);
    Error e = sendTCPWithin("Shelf", "127.0.0.1", stalled.port(), RawPayload{parts, 1},
                            std::chrono::milliseconds(300));
    // A printer that stops reading runs into the 300 ms write deadline.
    EXPECT_EQ(e.text(), "Shelf stopped receiving: i/o timeout");
  }
  FakePrinter dropping("127.0.0.1", FakePrinter::Mode::CloseAfterSome);
  Error e = sendTCP("Shelf", "127.0.0.1", dropping.port(), RawPayload{parts, 1});
  // A dropped connection reports the system's own error text after the prefix.
  EXPECT_TRUE(e.text().starts_with("Shelf stopped receiving: ")) << e.text();
}

}  // namespace
}  // namespace tw
