#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tw {

struct Agent;
class HttpServer;

// A running agent service: its listener, its server task and its background tasks.
class AgentService {
 public:
  // Binds ip:port (0: any free port), then loads the settings, starts serving and logs the
  // start-up line. Null when the port cannot be bound: then nothing is loaded or logged.
  static std::unique_ptr<AgentService> start(Agent& agent, const std::string& ip, uint16_t port,
                                             bool desktop);
  ~AgentService();

  uint16_t port() const;

 private:
  explicit AgentService(std::unique_ptr<HttpServer> server);
  std::unique_ptr<HttpServer> server_;
};

// Starts this process's Print Agent on 127.0.0.1:41951; false when the port is taken
// (another agent serves this computer). Called once, by the entry.
bool Start(bool desktop);

}  // namespace tw
