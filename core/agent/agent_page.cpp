#include "core/agent/agent_page.h"

#include <cstddef>

extern const unsigned char kAgentPage[];
extern const std::size_t kAgentPageSize;

namespace tw {

std::string_view agentPage() {
  return std::string_view(reinterpret_cast<const char*>(kAgentPage), kAgentPageSize);
}

void handleAgentPage(Agent&, const Request&, Response& res) {
  res.status = 200;
  res.setHeader("Content-Type", "text/html; charset=utf-8");
  // Only the page's own origin: its inline style and script, and the agent's JSON paths.
  res.setHeader("Content-Security-Policy",
                "default-src 'self'; style-src 'self' 'unsafe-inline'; script-src 'self' "
                "'unsafe-inline'; img-src 'self' data:");
  res.body = std::string(agentPage());
}

}  // namespace tw
