#pragma once

#include <chrono>
#include <string>

namespace tw {

using WallTime = std::chrono::system_clock::time_point;

// The computer's local time, broken down, with its offset from UTC.
struct LocalTime {
  int year, month, day, hour, minute, second;
  int offsetSeconds;  // east of UTC
};

LocalTime toLocal(WallTime t);

// "15:04:05"
std::string clockText(const LocalTime& t);
// "2006/01/02 15:04:05", the diagnostic logger's prefix
std::string dateTimeText(const LocalTime& t);
// RFC 3339 to whole seconds: "2006-01-02T15:04:05+07:00", or "...Z" when the offset is 0.
std::string rfc3339(const LocalTime& t);

}  // namespace tw
