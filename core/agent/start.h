#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tw {

struct Agent;
class HttpClient;
class HttpServer;
class Station;
class StationClock;

// How the agent was started: on its own, or by the desktop program (the status record's
// "host").
enum class HostMode { Agent, Desktop };

// A running agent service: its listener and server task, and the station loop.
class AgentService {
 public:
  // Binds ip:port (0: any free port), then loads the settings, starts serving and the
  // station loop, and logs the start-up line. Null when the port cannot be bound: then
  // nothing is loaded, started or logged.
  static std::unique_ptr<AgentService> start(Agent& agent, const std::string& ip, uint16_t port,
                                             HostMode mode);
  // The same with the station's clock given (tests drive their own).
  static std::unique_ptr<AgentService> start(Agent& agent, const std::string& ip, uint16_t port,
                                             HostMode mode, StationClock& clock);
  // Stops the station loop and the server (tests only: the program's agent lives on until
  // the process ends).
  ~AgentService();

  uint16_t port() const;

 private:
  AgentService() = default;
  Agent* agent_ = nullptr;
  std::unique_ptr<HttpServer> server_;
  std::unique_ptr<HttpClient> relay_;
  std::unique_ptr<Station> station_;
  std::thread stationThread_;
};

// Starts this process's Print Agent on 127.0.0.1:41951; false when the port is taken
// (another agent serves this computer). Called once, by the entry.
bool Start(HostMode mode);

}  // namespace tw
