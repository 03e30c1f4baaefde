#pragma once

#include <string>
#include <string_view>

namespace tw {

// Quotes a program path for the Exec key of a freedesktop.org desktop entry: wrapped in
// double quotes with ", `, $ and \ escaped, then escaped again as a string value, and with
// % doubled so it is not read as a field code.
std::string desktopExecQuote(std::string_view path);

// True when `text` is a desktop entry ("[Desktop Entry]" group) that is not marked Hidden.
bool desktopEntryActive(std::string_view text);

}  // namespace tw
