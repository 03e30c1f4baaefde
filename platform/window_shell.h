#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

// The desktop window hosting a web view (WebKitGTK on Linux, WebView2 on Windows).
struct WindowOptions {
  std::string title;
  int64_t width = 0, height = 0;        // initial size
  int64_t minWidth = 0, minHeight = 0;  // the user cannot make it smaller
  bool maximised = false;
  uint8_t red = 0, green = 0, blue = 0;  // window and web view until a page paints
  std::string firstPage;                 // the built-in start page (served as the app's origin)
  std::filesystem::path webViewData;     // the web view's own data folder
  std::string icon;                      // SVG
  // Origins of the web service: the pages that may call the loopback agent.
  std::vector<std::string> webOrigins;
  bool startHidden = false;  // no window until a later start asks for it (-background)
  bool hideOnClose = false;  // closing hides the window; the process goes on
};

// What handlers may do with the running window; called on the window's thread.
class WindowControl {
 public:
  virtual ~WindowControl() = default;
  virtual void move(int64_t x, int64_t y) = 0;
  // False when this system cannot place windows (a Wayland session): then it is not moved.
  virtual bool canPlace() = 0;
  // Whether (x, y) lies on a monitor that is there now.
  virtual bool onAMonitor(int64_t x, int64_t y) = 0;
  virtual void position(int64_t* x, int64_t* y) = 0;
  virtual void size(int64_t* w, int64_t* h) = 0;
  virtual bool maximised() = 0;
  // Shows the window, un-minimised, in front with the keyboard focus.
  virtual void present() = 0;
};

struct WindowHandlers {
  std::function<void(WindowControl&)> onStartup;      // once the window exists
  std::function<void(WindowControl&)> onBeforeClose;  // the user closes it; never refused
  std::function<void(WindowControl&)> onSecondStart;  // another start handed over to us
  // A line for the diagnostic log: the shell has no logger of its own. Any thread.
  std::function<void(const std::string&)> onNotice;
};

class WindowShell {
 public:
  virtual ~WindowShell() = default;
  // False when no window can be shown here (no display).
  virtual bool available() = 0;
  // Runs the window until it closes (or, with hideOnClose, until the process is stopped).
  virtual Error run(const WindowOptions& options, const WindowHandlers& handlers) = 0;
  // Asks the running window to take a later start's hand-over; safe from any thread.
  virtual void secondStart() = 0;
};

// The window of this system; its `available()` is false when it cannot be shown here.
WindowShell& realWindowShell();

// One program per user: the first start holds the lock; later ones hand over and end.
class SingleInstance {
 public:
  virtual ~SingleInstance() = default;
  // Becomes the one instance of `key`, or hands `args` and the working folder to the one
  // that is (then `handedOver` is true). An error when neither could be done.
  virtual Error acquire(const std::string& key, const std::vector<std::string>& args,
                        bool* handedOver) = 0;
  // In the one instance: calls `onSecondStart` for every later start (on a thread of its own).
  virtual void listen(std::function<void()> onSecondStart) = 0;
};

SingleInstance& realSingleInstance();

}  // namespace tw
