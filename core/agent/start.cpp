#include "core/agent/start.h"

#include "core/agent/agent.h"
#include "core/agent/constants.h"
#include "core/agent/routes.h"
#include "core/agent/server.h"
#include "core/log/diag.h"
#include "platform/picture_driver.h"
#include "platform/spooler.h"
#include "platform/system.h"

namespace tw {

AgentService::AgentService(std::unique_ptr<HttpServer> server) : server_(std::move(server)) {}
AgentService::~AgentService() = default;

uint16_t AgentService::port() const {
  return server_->port();
}

std::unique_ptr<AgentService> AgentService::start(Agent& agent, const std::string& ip,
                                                  uint16_t port, bool desktop) {
  if (desktop) agent.hostMode = "desktop";
  std::unique_ptr<HttpServer> server = HttpServer::bind(ip, port);
  if (!server) return nullptr;
  agent.settings.loadConfig();
  server->serve(routes(agent), [](const std::string& error) { Diag(error); });
  agent.log.Logf("%s %s started on %s (%s)", AgentName, AgentVersion, StatusURL, agent.hostMode);
  return std::unique_ptr<AgentService>(new AgentService(std::move(server)));
}

bool Start(bool desktop) {
  // The agent lives as long as the process and has no orderly shutdown: neither it nor its
  // service is ever destroyed, so no exit-time destructor runs under a live connection.
  static Agent* agent = new Agent(realSystem(), realSpooler(), realPictureDriver());
  AgentService* service = AgentService::start(*agent, AgentAddress, AgentPort, desktop).release();
  return service != nullptr;
}

}  // namespace tw
