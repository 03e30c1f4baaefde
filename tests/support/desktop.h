#pragma once

// Looking at windows on the test display (X11, with a window manager) through the command
// line tools wmctrl, xprop and xdotool.
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tw::test {

// A command's standard output.
std::string shell(const std::string& command);

// Calls `check` until it holds or `limit` has passed.
bool waitUntil(const std::function<bool()>& check,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

struct Geometry {
  int x, y, w, h;  // the client area, as the window manager lists it
  std::string id;
};

// The listed window of that exact title (hidden leader windows are not listed).
std::optional<Geometry> windowGeometry(const std::string& title = "Tagwright");
std::string windowId(const std::string& title = "Tagwright");

// Its _NET_WM_STATE: whether it is minimised, maximised both ways; and the active window.
bool minimised(const std::string& id);
bool maximised(const std::string& id);
bool active(const std::string& id);

}  // namespace tw::test
