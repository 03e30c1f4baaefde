#pragma once

#include <string_view>

namespace tw {

// The application's icon (SVG), built into the program: the window, the Start-menu entry
// and the sign-in start entry show it.
std::string_view appIcon();

}  // namespace tw
