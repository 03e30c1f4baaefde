#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tw::test {

// A network label printer on loopback: it accepts connections and records the bytes of
// each one until the sender closes it.
class FakePrinter {
 public:
  enum class Mode {
    Record,         // read everything
    Stall,          // accept, never read
    CloseAfterSome  // read a little, then drop the connection
  };
  explicit FakePrinter(const std::string& address = "127.0.0.1", Mode mode = Mode::Record);
  ~FakePrinter();

  uint16_t port() const { return port_; }
  // Waits until `count` connections have ended; their bytes, in order of ending.
  std::vector<std::string> waitForJobs(size_t count,
                                       std::chrono::milliseconds limit = std::chrono::seconds(20));
  // From now on a connection whose bytes contain `question` gets `reply` once, as a printer
  // answers a status query; the connection goes on as before.
  void answer(const std::string& question, const std::string& reply);
  // Drops what was recorded (a readiness probe shows up as an empty job).
  void clear();
  size_t jobCount();

 private:
  void acceptLoop();
  void serve(int fd);

  Mode mode_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> connections_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> jobs_;
  std::string question_, reply_;
  std::vector<int> openFds_;
};

}  // namespace tw::test
