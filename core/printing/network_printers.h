#pragma once

#include <optional>
#include <string>

#include "core/agent/http.h"
#include "core/settings/config.h"

namespace tw {

struct Agent;
class Settings;

// The first saved network printer of that name (compared byte for byte), copied out under
// the settings lock; none when the name is not a network printer's.
std::optional<NetPrinter> findNet(Settings& settings, const std::string& name);

// POST /v1/network: adds a network printer, or replaces the one of the same name.
void handleAddNetwork(Agent& agent, const Request& req, Response& res);
// DELETE /v1/network?name=NAME: removes every network printer of that name.
void handleDeleteNetwork(Agent& agent, const Request& req, Response& res);

}  // namespace tw
