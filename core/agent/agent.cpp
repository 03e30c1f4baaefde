#include "core/agent/agent.h"

#include "core/agent/constants.h"

namespace tw {

Agent::Agent(System& system, Spooler& spooler)
    : system(system), spooler(spooler), settings(system, defaultServer) {}

}  // namespace tw
