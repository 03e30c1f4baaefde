/*
 * Converts a system clock time into broken-down local time with its UTC offset, and formats it as
 * a clock time, a log date-time or RFC 3339 text.
 */
#include "core/base/clock.h"

#include <cstdio>
#include <ctime>

namespace tw {

LocalTime toLocal(WallTime t) {
  std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &secs);
  // _mkgmtime reads the local fields as if they were UTC, and it may normalise its argument, so it
  // gets a copy. At the epoch in a +05:30 zone the difference is 19800.
  std::tm local = tm;
  // The offset is what the local clock reads ahead of UTC at this moment.
  int offset = static_cast<int>(_mkgmtime(&local) - secs);
#else
  localtime_r(&secs, &tm);
  int offset = static_cast<int>(tm.tm_gmtoff);
#endif
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min,         tm.tm_sec,     offset};
}

std::string clockText(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return buf;
}

std::string dateTimeText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return buf;
}

std::string rfc3339(const LocalTime& t) {
  char buf[48];
  int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day,
                        t.hour, t.minute, t.second);
  std::string out(buf, static_cast<size_t>(n));
  if (t.offsetSeconds == 0) return out + "Z";
  int off = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
  // With an offset of 19800 this prints "+05:30": 19800/3600 is 5, and 19800/60%60 is 30. Any
  // leftover seconds are dropped.
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", t.offsetSeconds < 0 ? '-' : '+', off / 3600,
                off / 60 % 60);
  return out + buf;
}

}  // namespace tw
