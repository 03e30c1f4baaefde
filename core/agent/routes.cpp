/*
 * Builds the agent's route table, each handler bound to the one Agent, and puts the router behind
 * the guard. It also names the few requests the server may answer on its event loop thread.
 */
#include "core/agent/routes.h"

#include "core/agent/agent_page.h"
#include "core/agent/guard.h"
#include "core/agent/housekeeping.h"
#include "core/agent/printing_routes.h"
#include "core/agent/router.h"
#include "core/agent/station_route.h"

namespace tw {

Handler routes(Agent& agent) {
  // The handler holds the agent by reference, so the Agent must outlive the returned Handler and
  // every request served through it.
  auto bind = [&agent](void (*handler)(Agent&, const Request&, Response&)) -> Handler {
    return [&agent, handler](const Request& req, Response& res) { handler(agent, req, res); };
  };
  Router router;
  router.add("GET", "/", bind(handleAgentPage))
      .add("GET", "/v1/info", bind(handleInfo))
      .add("GET", "/v1/log", bind(handleLog))
      .add("POST", "/v1/open", bind(handleOpen))
      .add("POST", "/v1/autostart", bind(handleAutoStart))
      .add("POST", "/v1/reset", bind(handleReset))
      .add("GET", "/v1/printers", bind(handlePrinters))
      .add("POST", "/v1/print", bind(handlePrint))
      .add("GET", "/v1/status", bind(handlePrinterStatus))
      .add("POST", "/v1/network", bind(handleAddNetwork))
      .add("DELETE", "/v1/network", bind(handleDeleteNetwork))
      .add("POST", "/v1/station", bind(handleStation));
  // Every request passes through the guard before the router sees it.
  return guard(router);
}

bool answersAtOnce(const Request& req) {
  if (req.method == "OPTIONS") return true;  // a preflight, answered by the guard
  // HEAD counts with GET because the router runs the GET handler for it.
  if (req.method != "GET" && req.method != "HEAD") return false;
  std::string_view path = req.path();
  // These three handlers must never wait on anything. They run on the loop thread, where a wait
  // would hold up every other connection.
  return path == "/" || path == "/v1/info" || path == "/v1/log";
}

}  // namespace tw
