#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tw::test {

// A private CUPS scheduler with all its state in a temporary folder, reached through its
// own socket (CUPS_SERVER is set for this process). Queues deliver to fake printers on
// loopback. Needs root, as cupsd does.
class CupsSandbox {
 public:
  CupsSandbox();
  ~CupsSandbox();

  bool running() const { return pid_ > 0; }
  const std::string& socketPath() const { return socket_; }
  std::string log() const;

  // lpadmin -p NAME -E -v socket://127.0.0.1:PORT plus `options` (for example -m raw).
  bool addQueue(const std::string& name, uint16_t port, const std::vector<std::string>& options);
  bool setDefault(const std::string& name);
  // Runs a CUPS command-line tool against this scheduler; its exit status.
  int run(const std::vector<std::string>& args) const;
  // Waits until no job is pending or processing.
  bool waitIdle(int seconds = 20) const;

 private:
  std::filesystem::path dir_;
  std::string socket_;
  pid_t pid_ = -1;
};

}  // namespace tw::test
