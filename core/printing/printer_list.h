#pragma once

#include <string>
#include <vector>

#include "core/agent/http.h"
#include "core/base/error.h"

namespace tw {

struct Agent;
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
std::vector<Printer> allPrinters(Agent& agent);
// The list as a JSON array.
std::string encodePrinters(const std::vector<Printer>& printers);

// GET /v1/printers
void handlePrinters(Agent& agent, const Request& req, Response& res);

}  // namespace tw
