#pragma once

#include "core/agent/http.h"

namespace tw {

struct Agent;

// POST /v1/station: pairing code, printer and switch of phone printing.
void handleStation(Agent& agent, const Request& req, Response& res);

}  // namespace tw
