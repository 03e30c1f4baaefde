/*
 * Builds the printer list callers see, installed printers from the spooler followed by network
 * printers saved in the settings. It then writes the list as JSON, leaving out an empty driver or
 * port and a false default.
 */
#include "core/printing/printer_list.h"

#include "core/base/format.h"
#include "core/json/writer.h"
#include "core/log/activity_log.h"
#include "core/settings/settings.h"
#include "platform/spooler.h"

namespace tw {

Result<std::vector<Printer>> sysPrinters(Spooler& spooler) {
  Result<std::vector<SpooledPrinter>> listed = spooler.listPrinters();
  if (listed.failed()) return listed.error();
  std::vector<Printer> printers;
  // An empty list returns before the default printer is asked for.
  if (listed.value().empty()) return printers;
  std::string defaultName = spooler.defaultPrinter();
  for (const SpooledPrinter& p : listed.value()) {
    printers.push_back(Printer{p.name, p.driver, p.port, "installed",
                               !defaultName.empty() && p.name == defaultName});
  }
  return printers;
}

std::vector<Printer> allPrinters(Spooler& spooler, Settings& settings, ActivityLog& log) {
  std::vector<Printer> printers;
  Result<std::vector<Printer>> installed = sysPrinters(spooler);
  if (installed.failed()) {
    log.Logf("Could not list printers: %v", installed.error());
  } else {
    printers = std::move(installed.value());
  }
  // The settings lock stays held while the saved network printers are read.
  CfgLock held = settings.lock();
  for (const NetPrinter& n : settings.config(held).NetPrinters) {
    // A network printer has no driver and is never the default.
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

}  // namespace tw
