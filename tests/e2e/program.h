#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw::test {

// The built program, started with its own HOME and XDG folders so it never touches the
// real user's files. Standard error goes to a file the test can read.
class Program {
 public:
  Program(const std::filesystem::path& home, std::vector<std::string> args,
          std::vector<std::string> extraEnv = {});
  ~Program();  // kills the process if it still runs

  // The exit status, or none if it did not end within `limit`.
  std::optional<int> waitExit(std::chrono::milliseconds limit = std::chrono::seconds(10));
  void signal(int sig);
  // Caps the running program's address space (as `prlimit --as` would).
  void limitAddressSpace(uint64_t bytes);
  std::string stderrText() const;
  // Waits until standard error holds `text`.
  bool waitForStderr(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

 private:
  pid_t pid_ = -1;
  std::filesystem::path stderrPath_;
  std::optional<int> status_;
};

// Waits until something accepts connections on 127.0.0.1:port.
bool waitForPort(uint16_t port, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace tw::test
