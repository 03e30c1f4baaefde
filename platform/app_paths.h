#pragma once

#include <filesystem>
#include <string>

namespace tw {

class System;

// Every file and folder the program keeps, worked out afresh from the system's per-user
// folders at each call, so tests and a changed environment are seen at once. One name per
// folder: `dataDir` is Tagwright's own folder; the system's per-user base folders are
// `System::configDir()` and `System::localDataDir()`.
struct AppPaths {
  std::filesystem::path cfgPath;      // the settings: <config>/Tagwright Agent/config.json
  std::filesystem::path dataDir;      // <local data>/Tagwright; also the install folder
  std::filesystem::path statePath;    // the window's placement: dataDir/window.json
  std::filesystem::path webViewData;  // the web view's own data: dataDir/WebView
  std::filesystem::path icon;         // the installed icon: dataDir/tagwright.svg
  std::filesystem::path runtimeDir;   // the one-window lock and hand-over socket

  static AppPaths of(System& system);
};

// The per-user install folder of the program `name`: <local data>/name, or the name alone
// (relative to the working folder) when the system names no such folder.
std::filesystem::path installDir(System& system, const std::string& name);

}  // namespace tw
