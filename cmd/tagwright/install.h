#pragma once

#include <string>

namespace tw {

class System;

// Copies the program into the per-user install folder, adds the Start-menu shortcut and
// starts that copy. True only when the copy was placed and started; the caller then ends.
bool SelfInstall(System& system, const std::string& name, const std::string& exeName);

// Removes the Start-menu shortcut and the sign-in start entry.
void Uninstall(System& system, const std::string& name);

}  // namespace tw
