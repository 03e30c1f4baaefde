/*
 * Stamps each message with the local clock time and a middle dot, keeps the newest kMaxLines
 * lines, newest first, and echoes each line to standard error.
 */
#include "core/log/activity_log.h"

#include "core/log/diag.h"

namespace tw {

void ActivityLog::add(std::string_view message) {
  std::string line = clockText(toLocal(clock_()));
  line += " \u00b7 ";
  line.append(message);
  {
    std::lock_guard lock(logLock_);
    lines_.push_front(line);
    if (lines_.size() > kMaxLines) lines_.pop_back();
  }
  // This runs after the lock is released, so a slow standard error never blocks lines().
  Diag(line);
}

std::vector<std::string> ActivityLog::lines() const {
  std::lock_guard lock(logLock_);
  return {lines_.begin(), lines_.end()};
}

}  // namespace tw
