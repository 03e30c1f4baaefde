/*
 * Tests the activity log's line format under a fixed time zone and a fixed clock, and checks that
 * it keeps only the newest hundred lines.
 */
#include "core/log/activity_log.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include "tests/support/temp_dir.h"

namespace tw {
namespace {

TEST(ActivityLog, LinesAreLocalTimeDotMessageNewestFirst) {
  test::ScopedEnv tz("TZ", "Asia/Kolkata");
  // tzset makes the C library reread TZ after it has changed.
  tzset();
  // 03:35:07 UTC is 09:05:07 in India.
  auto at = std::chrono::system_clock::from_time_t(1700000000 - 1700000000 % 86400 + 3 * 3600 +
                                                   35 * 60 + 7);
  // With a fixed clock, every line's time is known in advance.
  ActivityLog log([at] { return at; });
  log.Logf("Printed %s on %s (%s, %d cop%s) in %dms", "Box", "Zebra", "raw", 2, "ies", 15);
  // The embedded line feed stays in the line as it is; the message is not split.
  log.Logf("second\nline");
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "09:05:07 \xc2\xb7 second\nline");
  EXPECT_EQ(lines[1], "09:05:07 \xc2\xb7 Printed Box on Zebra (raw, 2 copies) in 15ms");
  unsetenv("TZ");
  tzset();
}

TEST(ActivityLog, KeepsTheNewestHundred) {
  ActivityLog log;
  for (int i = 1; i <= 101; ++i) log.Logf("line %d", i);
  std::vector<std::string> lines = log.lines();
  ASSERT_EQ(lines.size(), 100u);
  EXPECT_TRUE(lines.front().ends_with(" line 101"));
  EXPECT_TRUE(lines.back().ends_with(" line 2"));
}

}  // namespace
}  // namespace tw
