#pragma once

#include "core/agent/http.h"

namespace tw {

struct Agent;

// The agent's route table behind the request guard.
Handler routes(Agent& agent);

}  // namespace tw
