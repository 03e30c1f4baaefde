#pragma once

#include "core/agent/http.h"

namespace tw {

struct Agent;

// The agent's route table behind the request guard.
Handler routes(Agent& agent);

// Requests answered from what the agent holds, without waiting on a printer, the network,
// a file being written or another program: the server answers them on its event loop.
bool answersAtOnce(const Request& req);

}  // namespace tw
