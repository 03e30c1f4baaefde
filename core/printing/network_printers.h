#pragma once

#include <optional>
#include <string>

#include "core/base/error.h"

#include "core/settings/config.h"

namespace tw {

class Settings;

// The first saved network printer of that name (compared byte for byte), copied out under
// the settings lock; none when the name is not a network printer's.
std::optional<NetPrinter> findNet(Settings& settings, const std::string& name);

// A network printer as POST /v1/network gives it, made ready to save: name and host trimmed,
// port 9100 when none, a name made from the host when none, long names cut. An error when
// the host or port cannot be a printer's.
Error tidyNetPrinter(NetPrinter& printer);
// Adds the printer, replacing any of the same name, and saves the settings.
void addNet(Settings& settings, const NetPrinter& printer);
// Removes every printer of that name and saves the settings.
void removeNet(Settings& settings, const std::string& name);

}  // namespace tw
