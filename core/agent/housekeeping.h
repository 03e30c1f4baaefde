#pragma once

#include <string_view>

#include "core/agent/http.h"

namespace tw {

struct Agent;

// GET /v1/info
void handleInfo(Agent& agent, const Request& req, Response& res);
// GET /v1/log
void handleLog(Agent& agent, const Request& req, Response& res);
// POST /v1/autostart
void handleAutoStart(Agent& agent, const Request& req, Response& res);
// POST /v1/open
void handleOpen(Agent& agent, const Request& req, Response& res);
// POST /v1/reset
void handleReset(Agent& agent, const Request& req, Response& res);

// Only web, mail and phone links, at most 4000 bytes, may be handed to the system.
bool openableLink(std::string_view link);

}  // namespace tw
