#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/base/clock.h"
#include "core/base/format.h"

namespace tw {

// The short in-memory list of what the agent did recently, newest first, shown on the
// agent page. Each line is also written to standard error. Its lock is a leaf: nothing
// else is taken while it is held, so Logf may be called with the settings lock held.
class ActivityLog {
 public:
  static constexpr size_t kMaxLines = 100;

  using Clock = std::function<WallTime()>;
  explicit ActivityLog(Clock clock = std::chrono::system_clock::now) : clock_(std::move(clock)) {}

  template <class... Args>
  void Logf(std::string_view format, const Args&... args) {
    add(Sprintf(format, args...));
  }

  void add(std::string_view message);

  // Newest first.
  std::vector<std::string> lines() const;

 private:
  Clock clock_;
  mutable std::mutex logLock_;
  std::deque<std::string> lines_;
};

}  // namespace tw
