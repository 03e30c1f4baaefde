/*
 * Tests the station id derivation and the exact JSON status record: members in ascending key
 * order, a time with its local offset, escaped text, and a pairing code that never appears.
 */
#include "core/agent/status.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "core/agent/agent.h"
#include "tests/support/fake_picture_driver.h"
#include "tests/support/fake_spooler.h"
#include "tests/support/fake_system.h"
#include "tests/support/temp_dir.h"

namespace tw {
namespace {

TEST(Status, StationIdIsTwelveHexDigitsOfTheDigest) {
  EXPECT_EQ(stationID(""), "");
  // Expected digests are fixed values; an empty code gives an empty id with no hashing.
  EXPECT_EQ(stationID("abc"), "3fd9c5db4655");
  EXPECT_EQ(stationID(std::string(32, 'A')), "9db3d2d31ab6");
}

TEST(Status, RecordListsMembersInKeyOrderAndNeverTheCode) {
  test::FakeSystem system;
  test::FakeSpooler spooler;
  test::FakePictureDriver driver;
  Agent agent(system, spooler, driver);
  agent.settings.loadConfig();
  EXPECT_EQ(info(agent),
            R"({"autoStart":false,"autoStartSupported":true,"host":"agent",)"
            R"("name":"Tagwright Print Agent","os":"testos","port":41951,)"
            R"("station":{"error":"","id":"","lastSeen":"0001-01-01T00:00:00Z","on":false,)"
            R"("paired":false,"printer":""},"version":"1.2.0"})");

  // With this zone the epoch, 0 s UTC, reads 05:30:00 local time with a +05:30 offset (19800 s).
  test::ScopedEnv tz("TZ", "Asia/Kolkata");
  tzset();
  system.autoStart = true;
  agent.hostMode = "desktop";
  {
    CfgLock held = agent.settings.lock();
    agent.settings.config(held).StationToken = "secret-pairing-code";
    agent.settings.config(held).StationPrinter = "Zebra <1>";
    agent.settings.config(held).StationOn = true;
    agent.settings.status(held).lastErr = "can't reach Tagwright (check the internet)";
    agent.settings.status(held).lastSeen = std::chrono::system_clock::from_time_t(0);
  }
  std::string record = info(agent);
  EXPECT_EQ(record, R"({"autoStart":true,"autoStartSupported":true,"host":"desktop",)"
                    R"("name":"Tagwright Print Agent","os":"testos","port":41951,)"
                    R"js("station":{"error":"can't reach Tagwright (check the internet)",)js"
                    R"("id":")" +
                        stationID("secret-pairing-code") +
                        R"(","lastSeen":"1970-01-01T05:30:00+05:30","on":true,)"
                        R"("paired":true,"printer":"Zebra \u003c1\u003e"},"version":"1.2.0"})");
  // Only the derived id appears; the code itself is absent.
  EXPECT_EQ(record.find("secret-pairing-code"), std::string::npos);
  // Restores the time zone so later tests are not affected.
  unsetenv("TZ");
  tzset();
}

}  // namespace
}  // namespace tw
