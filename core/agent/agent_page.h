#pragma once

#include <string_view>

#include "core/agent/http.h"

namespace tw {

struct Agent;

// The agent's own page (core/ui/index.html), built into the program.
std::string_view agentPage();

// GET /
void handleAgentPage(Agent& agent, const Request& req, Response& res);

}  // namespace tw
