// The program's entry: flags, removal, the self-install gate, the Print Agent, and then
// the desktop window until the user closes it.
#include <cstdio>
#include <string>
#include <vector>

#include "cmd/tagwright/flags.h"
#include "cmd/tagwright/install.h"
#include "core/agent/start.h"
#include "core/log/diag.h"
#include "platform/system.h"

int main(int argc, char** argv) {
  using namespace tw;
  ParsedFlags parsed = parseFlags(std::vector<std::string>(argv, argv + argc));
  if (parsed.exit) {
    std::fputs(parsed.message.c_str(), stderr);
    return parsed.exitCode;
  }
  System& system = realSystem();
  if (parsed.flags.uninstall) {
    Uninstall(system, "Tagwright");
    return 0;
  }
  if (!parsed.flags.portable && SelfInstall(system, "Tagwright", kProgramFileName)) return 0;

  if (!Start(true)) {
    // Another agent serves this computer; with no window to show there is nothing to run.
    Diag("Print Agent already running; using it");
    return 0;
  }
  // No window yet: serve until asked to stop.
  system.waitForStopRequest();
  return 0;
}
