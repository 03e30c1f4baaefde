#pragma once

#include <filesystem>
#include <string>

#include "core/base/error.h"

namespace tw {

class System;

// The installed program's file name on this system.
#ifdef _WIN32
inline constexpr const char* kProgramFileName = "Tagwright.exe";
#else
inline constexpr const char* kProgramFileName = "tagwright";
#endif

// Files that travel with the program when it installs itself: the window's own library (on
// Windows the WebView2 loader, on Linux the window module), loaded only when a window opens.
#ifdef _WIN32
inline constexpr const char* kCompanionFiles[] = {"WebView2Loader.dll"};
#else
inline constexpr const char* kCompanionFiles[] = {"tagwright-window.so"};
#endif

// Copies the program into the per-user install folder, adds the Start-menu shortcut and
// starts that copy with no arguments. True only when the copy was placed and started; the
// caller then ends. Anything else is false, silently, and the program runs where it is.
bool SelfInstall(System& system, const std::string& name, const std::string& fileName);

// Copies through `destination` + ".new", renamed over the destination.
Error copyFile(System& system, const std::filesystem::path& source,
               const std::filesystem::path& destination);

// Removes the Start-menu shortcut and the sign-in start entry; nothing else.
void Uninstall(System& system, const std::string& name);

}  // namespace tw
