#include "core/printing/printer_list.h"

#include "core/agent/agent.h"
#include "core/agent/reply.h"
#include "core/base/format.h"
#include "core/json/writer.h"
#include "platform/spooler.h"

namespace tw {

Result<std::vector<Printer>> sysPrinters(Spooler& spooler) {
  Result<std::vector<SpooledPrinter>> listed = spooler.listPrinters();
  if (listed.failed()) return listed.error();
  std::vector<Printer> printers;
  if (listed.value().empty()) return printers;
  std::string defaultName = spooler.defaultPrinter();
  for (const SpooledPrinter& p : listed.value()) {
    printers.push_back(Printer{p.name, p.driver, p.port, "installed",
                               !defaultName.empty() && p.name == defaultName});
  }
  return printers;
}

std::vector<Printer> allPrinters(Agent& agent) {
  std::vector<Printer> printers;
  Result<std::vector<Printer>> installed = sysPrinters(agent.spooler);
  if (installed.failed()) {
    agent.log.Logf("Could not list printers: %v", installed.error());
  } else {
    printers = std::move(installed.value());
  }
  CfgLock held = agent.settings.lock();
  for (const NetPrinter& n : agent.settings.config(held).NetPrinters) {
    printers.push_back(Printer{n.Name, "", Sprintf("%s:%d", n.Host, n.Port), "network", false});
  }
  return printers;
}

std::string encodePrinters(const std::vector<Printer>& printers) {
  json::Writer w;
  w.beginArray();
  for (const Printer& p : printers) {
    w.beginObject().member("name", p.Name);
    if (!p.Driver.empty()) w.member("driver", p.Driver);
    if (!p.Port.empty()) w.member("port", p.Port);
    w.member("kind", p.Kind);
    if (p.Default) w.member("default", true);
    w.endObject();
  }
  w.endArray();
  return w.take();
}

void handlePrinters(Agent& agent, const Request&, Response& res) {
  writeJSON(res, 200, encodePrinters(allPrinters(agent)));
}

}  // namespace tw
