#pragma once

#include <string>

#include "core/base/error.h"

namespace tw {

class System;
class WindowShell;

// The start page with its two addresses filled in.
std::string startPage(const std::string& site, const std::string& probe);

// Runs the desktop window with its saved placement until it closes. `background`: the
// window stays hidden until a later start asks for it, and closing only hides it.
Error runWindow(System& system, WindowShell& shell, bool background);

}  // namespace tw
