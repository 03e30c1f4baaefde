/*
 * Reads window state on the X display through command-line tools. shell runs a command and returns
 * its standard output, windowGeometry parses `wmctrl -lG` rows for an exact title, and the state
 * checks search the output of `xprop`. waitUntil polls any check every 50 ms.
 */
#include "tests/support/desktop.h"

#include <cstdio>
#include <sstream>
#include <thread>

namespace tw::test {

std::string shell(const std::string& command) {
  std::string out;
  // If popen fails, the result is an empty string.
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

bool waitUntil(const std::function<bool()>& check, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!check()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::optional<Geometry> windowGeometry(const std::string& title) {
  std::istringstream lines(shell("wmctrl -lG"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream f(line);
    std::string id, desktop, host, name;
    Geometry g{};
    // Columns of a `wmctrl -lG` row: id, desktop, x, y, width, height and host, then the title up
    // to the end of the line.
    f >> id >> desktop >> g.x >> g.y >> g.w >> g.h >> host;
    // The title is read to the end of the line, so titles with spaces match whole.
    std::getline(f >> std::ws, name);
    g.id = id;
    if (name == title) return g;
  }
  return std::nullopt;
}

std::string windowId(const std::string& title) {
  std::optional<Geometry> g = windowGeometry(title);
  // Returns "0" when no window has that title.
  return g ? g->id : "0";
}

bool minimised(const std::string& id) {
  return shell("xprop -id " + id + " _NET_WM_STATE").find("HIDDEN") != std::string::npos;
}

bool maximised(const std::string& id) {
  std::string state = shell("xprop -id " + id + " _NET_WM_STATE");
  return state.find("MAXIMIZED_VERT") != std::string::npos &&
         state.find("MAXIMIZED_HORZ") != std::string::npos;
}

bool active(const std::string& id) {
  // "_NET_ACTIVE_WINDOW(WINDOW): window id # 0x800001"; wmctrl lists "0x00800001".
  std::string line = shell("xprop -root _NET_ACTIVE_WINDOW");
  size_t hash = line.find("# ");
  if (hash == std::string::npos) return false;
  // Both ids are parsed as hexadecimal numbers, so the different zero padding of the two tools
  // does not matter.
  return std::stoul(line.substr(hash + 2), nullptr, 16) == std::stoul(id, nullptr, 16);
}

}  // namespace tw::test
