#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace bench {

constexpr uint16_t kAgentPort = 41951;

// The built agent, started with -background in a temporary HOME.
class AgentProcess {
 public:
  AgentProcess();
  ~AgentProcess();
  pid_t pid() const { return pid_; }
  // Milliseconds from exec to the first answered GET /v1/info.
  double startupMs() const { return startupMs_; }

 private:
  std::string home_;
  pid_t pid_ = -1;
  double startupMs_ = 0;
};

// A field of /proc/PID/status in KiB (VmRSS, VmHWM).
long statusKiB(pid_t pid, const std::string& field);

// Starts VmHWM afresh from the present RSS.
void resetPeak(pid_t pid);

// Sends one request to 127.0.0.1:port and reads the reply; the status, 0 on failure.
int httpRequest(uint16_t port, const std::string& method, const std::string& target,
                const std::string& body, int count = 1);

}  // namespace bench
