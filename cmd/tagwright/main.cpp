// The program's entry: flags, removal, the self-install gate, the Print Agent, and then
// the desktop window until the user closes it.

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cmd/tagwright/flags.h"
#include "cmd/tagwright/install.h"
#include "cmd/tagwright/window.h"
#include "core/agent/port_holder.h"
#include "core/agent/start.h"
#include "core/base/identity.h"
#include "core/log/diag.h"
#include "platform/system.h"
#include "platform/window_shell.h"

namespace tw {
namespace {

int run(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  ParsedFlags parsed = parseFlags(args);
  if (parsed.exit) {
    std::fputs(parsed.message.c_str(), stderr);
    return parsed.exitCode;
  }
  setUpProcess();
  System& system = realSystem();
  system.endOnStopRequest();
  if (parsed.flags.uninstall) {
    Uninstall(system, "Tagwright");
    return 0;
  }
  if (!parsed.flags.portable && SelfInstall(system, "Tagwright", kProgramFileName)) return 0;

  bool background = parsed.flags.background;
  if (!Start(HostMode::Desktop)) {
    // Most often our own agent, started earlier; but another program may hold the port,
    // and then nothing here can print.
    if (askPortHolder(AgentPort, std::chrono::seconds(2)) == PortHolder::OtherProgram) {
      Diag(
          "Port 41951 is used by another program, not a Tagwright Print Agent; printing "
          "through Tagwright cannot work until it is closed");
      if (background) return 1;
    } else {
      Diag("Print Agent already running; using it");
      // A background start exists to run the agent; another one already does.
      if (background) return 0;
    }
  }

  // One window per user: a later start hands over to the first and ends.
  bool handedOver = false;
  SingleInstance& instance = realSingleInstance();
  if (Error e =
          instance.acquire("app.tagwright.desktop", {args.begin() + 1, args.end()}, &handedOver)) {
    Diag(e.text());
    return 1;
  }
  if (handedOver) return 0;
  WindowShell& shell = realWindowShell();
  instance.listen([&shell] { shell.secondStart(); });

  if (background && !shell.available()) {
    // No display (a server, a session without a desktop): the agent alone, until stopped.
    system.waitForStopRequest();
    return 0;
  }
  if (Error e = runWindow(system, shell, background)) {
    Diag(e.text());
    return 1;
  }
  return 0;
}

}  // namespace
}  // namespace tw

int main(int argc, char** argv) {
  try {
    return tw::run(argc, argv);
  } catch (const std::exception& e) {
    // Nothing is meant to throw this far (no memory or threads left at start, at most).
    tw::Diag(std::string("Tagwright could not go on: ") + e.what());
    return 1;
  }
}
