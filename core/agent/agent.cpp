#include "core/agent/agent.h"

#include "core/agent/constants.h"

namespace tw {

Agent::Agent(System& system) : system(system), settings(system, defaultServer) {}

}  // namespace tw
