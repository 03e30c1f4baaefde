/*
 * Builds the desktop window's first page and options, then runs the window through the
 * WindowShell. The embedded start page gets its site and probe addresses substituted as
 * JSON-quoted strings. runWindow reads the saved placement, restores the position on startup when
 * it is still on a monitor, and saves the placement again before the window closes.
 */
#include "cmd/tagwright/window.h"

#include <cstdlib>

#include "build_settings.h"
#include "cmd/tagwright/window_state.h"
#include "core/base/identity.h"
#include "core/json/writer.h"
#include "core/log/diag.h"
#include "platform/app_icon.h"
#include "platform/app_paths.h"
#include "platform/window_shell.h"

extern const unsigned char kStartPage[];
extern const std::size_t kStartPageSize;

namespace tw {

namespace {

// Replaces every occurrence of the placeholder with the value as written by json::appendQuoted.
void replaceQuoted(std::string& page, const std::string& placeholder, const std::string& value) {
  std::string quoted;
  json::appendQuoted(quoted, value);  // safe inside the script, whatever the address holds
  for (size_t at; (at = page.find(placeholder)) != std::string::npos;) {
    page.replace(at, placeholder.size(), quoted);
  }
}

// A build-time address, which a developer may point elsewhere for testing.
std::string address(const char* variable, const char* built) {
  // An unset or empty variable falls back to the address built into the program.
  const char* v = std::getenv(variable);
  return v && *v ? v : built;
}

}  // namespace

std::string startPage(const std::string& site, const std::string& probe) {
  std::string page(reinterpret_cast<const char*>(kStartPage), kStartPageSize);
  replaceQuoted(page, "@SITE@", site);
  replaceQuoted(page, "@PROBE@", probe);
  return page;
}

Error runWindow(System& system, WindowShell& shell, bool background) {
  const winState saved = loadState(system);
  WindowOptions options;
  options.title = "Tagwright";
  options.width = saved.W;
  options.height = saved.H;
  options.minWidth = kMinWidth;
  options.minHeight = kMinHeight;
  options.maximised = saved.Max;
  options.red = 17, options.green = 24, options.blue = 39;  // #111827, the start page's colour
  options.firstPage = startPage(address("TAGWRIGHT_START_URL", build::kStartUrl),
                                address("TAGWRIGHT_PROBE_URL", build::kProbeUrl));
  options.webViewData = AppPaths::of(system).webViewData;
  options.icon = std::string(appIcon());
  options.webOrigins.assign(std::begin(allowedOrigins), std::end(allowedOrigins));
  // In a background start the window begins hidden, and closing it only hides it, so the process
  // keeps running.
  options.startHidden = background;
  options.hideOnClose = background;

  WindowHandlers handlers;
  handlers.onStartup = [saved](WindowControl& window) {
    // Back where it was; a position on no present monitor (a screen unplugged) stays
    // centred instead.
    if (saved.Max || (saved.X == 0 && saved.Y == 0)) return;
    // Moves only where the shell can place windows and the saved corner lies on a present monitor.
    if (window.canPlace() && window.onAMonitor(saved.X, saved.Y)) window.move(saved.X, saved.Y);
  };
  // Reads the shown position and size. stateToSave then decides what is kept, and keeps the
  // earlier normal placement while the window is maximised.
  handlers.onBeforeClose = [&system](WindowControl& window) {
    int64_t x = 0, y = 0, w = 0, h = 0;
    window.position(&x, &y);
    window.size(&w, &h);
    saveState(system, stateToSave(system, window.maximised(), x, y, w, h));
  };
  // A later start of the program brings this window to the front.
  handlers.onSecondStart = [](WindowControl& window) { window.present(); };
  handlers.onNotice = [](const std::string& line) { Diag(line); };
  return shell.run(options, handlers);
}

}  // namespace tw
