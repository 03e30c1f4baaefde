#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tw {

// A one-slot wake-up call: kick() never waits for the sleeper, and several kicks before
// the sleeper looks make one wake.
class WakeSignal {
 public:
  enum class Woken { TimeUp, Kicked, Stopped };

  void kick() {
    {
      std::lock_guard lock(mutex_);
      pending_ = true;
    }
    changed_.notify_one();
  }

  // Sleeps until `limit` has passed or a kick arrives; a pending kick ends it at once.
  Woken waitFor(std::chrono::steady_clock::duration limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return pending_ || stopped_; });
    if (stopped_) return Woken::Stopped;
    bool kicked = pending_;
    pending_ = false;
    return kicked ? Woken::Kicked : Woken::TimeUp;
  }

  // Ends every wait for good (used when a service is shut down in tests).
  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  bool pending() {
    std::lock_guard lock(mutex_);
    return pending_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool stopped_ = false;
};

}  // namespace tw
