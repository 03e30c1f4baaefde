/*
 * Starts the agent's HTTP service and its station loop, and stops them again. start binds the
 * listener first and returns null if that fails, so a taken port leaves the settings unloaded and
 * nothing logged. Only then does it build the service: serving, an HTTP client for the relay, a
 * Station that uses that client and the given clock, and a thread running the station loop. The
 * destructor stops the agent's station wake before joining that thread. Start keeps one
 * process-wide Agent and never destroys its service.
 */
#include "core/agent/start.h"

#include "core/agent/agent.h"
#include "core/agent/routes.h"
#include "core/agent/server.h"
#include "core/base/identity.h"
#include "core/log/diag.h"
#include "core/station/relay_queue.h"
#include "core/station/station.h"
#include "platform/http_client.h"
#include "platform/picture_driver.h"
#include "platform/spooler.h"
#include "platform/system.h"

namespace tw {

AgentService::~AgentService() {
  // The wake is stopped before the join so the loop has a way to end and join can return. The join
  // is skipped when no thread was started.
  if (agent_) agent_->stationWake.stop();
  if (stationThread_.joinable()) stationThread_.join();
}

uint16_t AgentService::port() const {
  // server_ is never null here, because start returns null before any AgentService exists if
  // binding fails.
  return server_->port();
}

std::unique_ptr<AgentService> AgentService::start(Agent& agent, const std::string& ip,
                                                  uint16_t port, HostMode mode) {
  return start(agent, ip, port, mode, realStationClock());
}

std::unique_ptr<AgentService> AgentService::start(Agent& agent, const std::string& ip,
                                                  uint16_t port, HostMode mode,
                                                  StationClock& clock) {
  // hostMode is set before the bind, so it changes even when start then fails. Agent mode leaves
  // the agent's current value as it is.
  if (mode == HostMode::Desktop) agent.hostMode = "desktop";
  std::unique_ptr<HttpServer> server = HttpServer::bind(ip, port);
  if (!server) return nullptr;
  // The config is loaded only after a successful bind. A second start on a taken port therefore
  // leaves the running agent's settings file unread.
  agent.settings.loadConfig();

  std::unique_ptr<AgentService> service(new AgentService());
  service->agent_ = &agent;
  service->server_ = std::move(server);
  service->server_->serve(
      routes(agent), [](const std::string& error) { Diag(error); }, answersAtOnce);
  service->relay_ =
      makeHttpClient({std::chrono::duration_cast<std::chrono::milliseconds>(kRelayTimeout),
                      kRelayMaxRedirects, kRelayMaxReplyBytes});
  // Station holds references to relay_ and the clock. Members are destroyed in reverse order: the
  // thread, then station_, then relay_. So the station goes before the client it uses, and the
  // clock must outlive the service.
  service->station_ = std::make_unique<Station>(agent.printing(), agent.log, agent.stationWake,
                                                *service->relay_, clock);
  service->stationThread_ =
      std::thread([station = service->station_.get()] { station->stationLoop(); });
  agent.log.Logf("%s %s started on %s (%s)", AgentName, AgentVersion, StatusURL, agent.hostMode);
  return service;
}

bool Start(HostMode mode) {
  // The agent lives as long as the process and has no orderly shutdown: neither it nor its
  // service is ever destroyed, so no exit-time destructor runs under a live connection.
  static Agent* agent = new Agent(realSystem(), realSpooler(), realPictureDriver());
  // release() gives up ownership, so the service is never destroyed. The result is false only when
  // the bind failed.
  AgentService* service = AgentService::start(*agent, AgentAddress, AgentPort, mode).release();
  return service != nullptr;
}

}  // namespace tw
