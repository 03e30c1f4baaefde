/*
 * Keeps the network printers in the shared settings. Each lookup, addition and removal holds the
 * settings lock for its whole read or change. Each change is saved before the lock is released.
 * tidyNetPrinter touches no settings; it only normalises and checks a single printer value.
 */
#include "core/printing/network_printers.h"

#include <algorithm>

#include "core/base/text.h"
#include "core/settings/settings.h"

namespace tw {

namespace {

// These limits are in bytes, not characters; 253 is the longest host name DNS allows.
constexpr size_t kMaxNameBytes = 80;
constexpr size_t kMaxHostBytes = 253;

void removeNamed(std::vector<NetPrinter>& list, const std::string& name) {
  // Every match is erased, so duplicates of a name go together.
  std::erase_if(list, [&](const NetPrinter& p) { return p.Name == name; });
}

}  // namespace

std::optional<NetPrinter> findNet(Settings& settings, const std::string& name) {
  CfgLock held = settings.lock();
  for (const NetPrinter& p : settings.config(held).NetPrinters) {
    // The printer is returned by value, so the caller can use it after the lock is released.
    if (p.Name == name) return p;
  }
  return std::nullopt;
}

Error tidyNetPrinter(NetPrinter& printer) {
  printer.Name = std::string(trimSpace(printer.Name));
  printer.Host = std::string(trimSpace(printer.Host));
  // A port of 0 means none was given, so 9100 is filled in before the range check.
  if (printer.Port == 0) printer.Port = 9100;
  const std::string& host = printer.Host;
  // The host is checked after trimming: it is refused when empty, longer than 253 bytes, or
  // containing a blank, a slash or a backslash.
  if (host.empty() || host.size() > kMaxHostBytes ||
      host.find_first_of(" /\\") != std::string::npos || printer.Port < 1 || printer.Port > 65535) {
    return Error("type the printer's IP address, for example 192.168.1.50");
  }
  if (printer.Name.empty()) printer.Name = "Network printer " + host;
  // Cut long names at a character boundary, so the name still reads back as the same
  // text and the printer can be addressed by what the list shows.
  printer.Name = std::string(cutUtf8(printer.Name, kMaxNameBytes));
  return ok();
}

void addNet(Settings& settings, const NetPrinter& printer) {
  CfgLock held = settings.lock();
  std::vector<NetPrinter>& list = settings.config(held).NetPrinters;
  // Removing first makes this a replace: afterwards exactly one printer has this name, and it sits
  // last in the list.
  removeNamed(list, printer.Name);
  list.push_back(printer);
  // The settings are saved while the lock is still held, so no other change can come between the
  // edit and the save.
  settings.saveConfig(held);
}

void removeNet(Settings& settings, const std::string& name) {
  CfgLock held = settings.lock();
  removeNamed(settings.config(held).NetPrinters, name);
  settings.saveConfig(held);
}

}  // namespace tw
