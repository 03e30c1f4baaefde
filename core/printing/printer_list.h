#pragma once

#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

class ActivityLog;
class Settings;
class Spooler;

// One entry of the printer list that callers see.
struct Printer {
  std::string Name;
  std::string Driver;  // installed printers only; left out of the JSON when empty
  std::string Port;    // installed: the spooler's port; network: "host:port"
  std::string Kind;    // "installed" or "network"
  bool Default = false;

  bool operator==(const Printer&) const = default;
};

// The installed printers, the default one marked.
Result<std::vector<Printer>> sysPrinters(Spooler& spooler);
// Installed printers, then the saved network printers. A spooler that fails to list is
// logged ("Could not list printers: ...") and leaves the network printers only.
std::vector<Printer> allPrinters(Spooler& spooler, Settings& settings, ActivityLog& log);
// The list as a JSON array.
std::string encodePrinters(const std::vector<Printer>& printers);

}  // namespace tw
