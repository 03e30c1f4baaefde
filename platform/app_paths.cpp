#include "platform/app_paths.h"

#include "platform/system.h"

namespace tw {

std::filesystem::path installDir(System& system, const std::string& name) {
  std::filesystem::path base = system.localDataDir();
  return base.empty() ? std::filesystem::path(name) : base / name;
}

AppPaths AppPaths::of(System& system) {
  AppPaths paths;
  std::filesystem::path config = system.configDir();
  if (config.empty()) config = ".";
  paths.cfgPath = config / "Tagwright Agent" / "config.json";
  paths.dataDir = tw::installDir(system, "Tagwright");
  paths.statePath = paths.dataDir / "window.json";
  paths.webViewData = paths.dataDir / "WebView";
  paths.icon = paths.dataDir / "tagwright.svg";
  paths.runtimeDir = system.runtimeDir();
  if (paths.runtimeDir.empty()) {
    // No private runtime folder: the data folder, or with none known the shared temporary one.
    paths.runtimeDir = system.localDataDir().empty() ? "/tmp" : paths.dataDir;
  }
  return paths;
}

}  // namespace tw
