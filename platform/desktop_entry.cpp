#include "platform/desktop_entry.h"

namespace tw {

std::string desktopExecQuote(std::string_view path) {
  std::string out = "\"";
  for (char c : path) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '`':
        out += "\\`";
        break;
      case '$':
        out += "\\$";
        break;
      case '\\':
        out += "\\\\\\\\";
        break;  // quoted-argument escape, then string-value escape
      case '%':
        out += "%%";
        break;
      default:
        out += c;
    }
  }
  return out + "\"";
}

bool desktopEntryActive(std::string_view text) {
  bool inMainGroup = false, sawMainGroup = false;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      inMainGroup = line == "[Desktop Entry]";
      sawMainGroup = sawMainGroup || inMainGroup;
      continue;
    }
    if (!inMainGroup) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (key == "Hidden" && value == "true") return false;
  }
  return sawMainGroup;
}

}  // namespace tw
