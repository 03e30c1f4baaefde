/*
 * Constructs the shared Agent: it binds the platform references and builds Settings with
 * defaultServer.
 */
#include "core/agent/agent.h"

#include "core/base/identity.h"

namespace tw {

Agent::Agent(System& system, Spooler& spooler, PictureDriver& pictureDriver)
    : system(system),
      spooler(spooler),
      pictureDriver(pictureDriver),
      settings(system, defaultServer) {}

}  // namespace tw
