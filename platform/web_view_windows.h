#pragma once

// The WebView2 web view inside the Windows window. Only web_view_windows.cpp sees the
// WebView2 SDK's header.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tw::win {

struct WebViewSettings {
  std::wstring dataFolder;
  std::string firstPage;  // index.html of the program's own origin
  uint8_t red = 0, green = 0, blue = 0;
  std::vector<std::string> webOrigins;  // may use local network access
};

class WebView {
 public:
  virtual ~WebView() = default;
  // Fills the window's client area (call on every size change).
  virtual void fit() = 0;
  // Tells it that the window moved.
  virtual void moved() = 0;
  virtual void focus() = 0;
};

// Starts making the web view in `window` and, once it exists, opens the first page. When no
// web view can be made (no runtime, or it failed), `onFailed` is called on this thread with
// a line for the log, now or later. Call on the window's thread, in a single-threaded
// COM apartment.
std::unique_ptr<WebView> startWebView(HWND window, const WebViewSettings& settings,
                                      std::function<void(const std::string&)> onFailed);

// Where the runtime is offered for download.
inline constexpr const char* kWebViewRuntimePage =
    "https://developer.microsoft.com/microsoft-edge/webview2/";

}  // namespace tw::win
