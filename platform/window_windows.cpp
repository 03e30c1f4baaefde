// The desktop window on Windows: a Win32 window hosting the WebView2 web view. Sizes come in
// device-independent pixels and are scaled by the DPI of the monitor that shows the window
// (the program declares itself per-monitor DPI aware in its manifest).
#include <windows.h>
// (after windows.h, which it needs)
#include <dwmapi.h>

#include <atomic>
#include <memory>

#include "platform/system.h"
#include "platform/web_view_windows.h"
#include "platform/window_rules.h"
#include "platform/window_shell.h"
#include "platform/windows_text.h"
#include "platform/winspool_windows.h"

namespace tw {

namespace {

constexpr const wchar_t* kWindowClass = L"TagwrightWindow";
constexpr UINT kSecondStartMessage = WM_APP + 1;
constexpr int kRuntimeButton = 1001;
// DWMWINDOWATTRIBUTE's "use immersive dark mode" (Windows 10 20H1 on); MinGW-w64 does not
// name it yet.
constexpr DWORD kDwmUseDarkMode = 20;

// What the window shows when the web view cannot be made.
constexpr const wchar_t* kNoRuntimeHeading =
    L"Tagwright needs the Microsoft Edge WebView2 Runtime to show its window.";
constexpr const wchar_t* kNoRuntimeText =
    L"Printing from the browser keeps working: the Print Agent is running.";
constexpr const wchar_t* kNoRuntimeButton = L"Get the WebView2 Runtime";

class Win32WindowShell final : public WindowShell, public WindowControl {
 public:
  bool available() override { return true; }

  Error run(const WindowOptions& options, const WindowHandlers& handlers) override {
    options_ = options;
    handlers_ = handlers;
    // The web view needs a single-threaded apartment on the window's thread.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (Error e = create()) return e;
    if (!options.startHidden) show();
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      // Tab and Enter for the runtime button, when it is shown.
      if (button_ && IsDialogMessageW(window_, &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    view_.reset();
    published_.store(nullptr);
    if (SUCCEEDED(com)) CoUninitialize();
    return ok();
  }

  void secondStart() override {
    if (HWND window = published_.load()) PostMessageW(window, kSecondStartMessage, 0, 0);
  }

  // WindowControl
  void move(int64_t x, int64_t y) override {
    SetWindowPos(window_, nullptr, static_cast<int>(x), static_cast<int>(y), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  bool canPlace() override { return true; }
  bool onAMonitor(int64_t x, int64_t y) override {
    POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
    return MonitorFromPoint(p, MONITOR_DEFAULTTONULL) != nullptr;
  }
  void position(int64_t* x, int64_t* y) override {
    RECT r = normalRect();
    *x = r.left, *y = r.top;
  }
  void size(int64_t* w, int64_t* h) override {
    RECT r = normalRect();
    unsigned dpi = GetDpiForWindow(window_);
    *w = dipFromPixels(r.right - r.left, dpi);
    *h = dipFromPixels(r.bottom - r.top, dpi);
  }
  bool maximised() override {
    if (IsZoomed(window_)) return true;
    WINDOWPLACEMENT placement{sizeof placement};
    // Minimised from maximised: it comes back maximised, so it counts as maximised.
    return IsIconic(window_) && GetWindowPlacement(window_, &placement) &&
           (placement.flags & WPF_RESTORETOMAXIMIZED);
  }
  void present() override {
    if (!shownOnce_) {
      show();
    } else if (IsIconic(window_)) {
      ShowWindow(window_, SW_RESTORE);
    } else {
      ShowWindow(window_, SW_SHOW);
    }
    SetForegroundWindow(window_);
    if (view_ && !failed_) {
      view_->focus();
    } else {
      SetFocus(button_ ? button_ : window_);
    }
  }

 private:
  Error create() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    const win::Gdi& gdi = win::gdi();
    if (!gdi.loaded) return Error("cannot open the window: gdi32.dll could not be loaded");
    background_ = gdi.CreateSolidBrush(RGB(options_.red, options_.green, options_.blue));
    WNDCLASSEXW wc{sizeof wc};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = &Win32WindowShell::procedure;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON),
                                             GetSystemMetrics(SM_CYICON), LR_DEFAULTCOLOR));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = background_;
    wc.lpszClassName = kWindowClass;
    if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return Error("cannot open the window: " + win::systemMessage(GetLastError()));
    }

    // Made on the primary monitor's work area, then sized by that monitor's DPI and centred.
    HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{sizeof info};
    GetMonitorInfoW(monitor, &info);
    const RECT& work = info.rcWork;
    window_ = CreateWindowExW(0, kWindowClass, win::u16(options_.title).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, work.left, work.top, 100, 100,
                              nullptr, nullptr, instance, this);
    if (!window_) return Error("cannot open the window: " + win::systemMessage(GetLastError()));
    BOOL dark = FALSE;  // a light frame whatever the system's app theme
    DwmSetWindowAttribute(window_, kDwmUseDarkMode, &dark, sizeof dark);
    unsigned dpi = GetDpiForWindow(window_);
    int width = static_cast<int>(pixelsFromDip(options_.width, dpi));
    int height = static_cast<int>(pixelsFromDip(options_.height, dpi));
    int x = work.left + ((work.right - work.left) - width) / 2;
    int y = work.top + ((work.bottom - work.top) - height) / 2;
    SetWindowPos(window_, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    published_.store(window_);
    return ok();
  }

  void show() {
    if (!shownOnce_) {
      shownOnce_ = true;
      if (handlers_.onStartup) handlers_.onStartup(*this);
      ShowWindow(window_, options_.maximised ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
      startWebView();
    } else {
      ShowWindow(window_, SW_SHOW);
    }
  }

  // The web view is made when the window is first shown, so that a start in the
  // background costs no browser processes until the window is wanted.
  void startWebView() {
    win::WebViewSettings settings;
    settings.dataFolder = options_.webViewData.wstring();
    settings.firstPage = options_.firstPage;
    settings.red = options_.red, settings.green = options_.green, settings.blue = options_.blue;
    settings.webOrigins = options_.webOrigins;
    view_ =
        win::startWebView(window_, settings, [this](const std::string& why) { noWebView(why); });
    if (view_) view_->fit();
  }

  void noWebView(const std::string& why) {
    failed_ = true;
    if (handlers_.onNotice) {
      handlers_.onNotice("WebView2: " + why +
                         ". Tagwright's window needs the Microsoft Edge WebView2 Runtime to show "
                         "the web app; printing from the browser keeps working. Get the runtime "
                         "at " +
                         std::string(win::kWebViewRuntimePage));
    }
    button_ = CreateWindowExW(
        0, L"BUTTON", kNoRuntimeButton, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
        10, 10, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kRuntimeButton)),
        GetModuleHandleW(nullptr), nullptr);
    layOutPanel();
    InvalidateRect(window_, nullptr, TRUE);
    if (GetForegroundWindow() == window_) SetFocus(button_);
  }

  // Fonts and the button's place follow the window's DPI.
  void layOutPanel() {
    if (!button_) return;
    const win::Gdi& gdi = win::gdi();
    unsigned dpi = GetDpiForWindow(window_);
    if (font_) gdi.DeleteObject(font_);
    if (headingFont_) gdi.DeleteObject(headingFont_);
    auto makeFont = [&](int px, int weight) {
      return gdi.CreateFontW(-static_cast<int>(pixelsFromDip(px, dpi)), 0, 0, 0, weight, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Segoe UI");
    };
    font_ = makeFont(16, FW_NORMAL);
    headingFont_ = makeFont(20, FW_SEMIBOLD);
    SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    RECT client;
    GetClientRect(window_, &client);
    int w = static_cast<int>(pixelsFromDip(260, dpi)), h = static_cast<int>(pixelsFromDip(44, dpi));
    int x = (client.right - w) / 2;
    int y = client.bottom / 2 + static_cast<int>(pixelsFromDip(24, dpi));
    SetWindowPos(button_, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void paintPanel(HDC dc) {
    const win::Gdi& gdi = win::gdi();
    RECT client;
    GetClientRect(window_, &client);
    unsigned dpi = GetDpiForWindow(window_);
    int gap = static_cast<int>(pixelsFromDip(8, dpi));
    gdi.SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = gdi.SelectObject(dc, headingFont_);
    gdi.SetTextColor(dc, RGB(0xf9, 0xfa, 0xfb));
    RECT heading{client.left + gap, 0, client.right - gap, client.bottom / 2 - gap * 5};
    DrawTextW(dc, kNoRuntimeHeading, -1, &heading, DT_CENTER | DT_BOTTOM | DT_SINGLELINE);
    gdi.SelectObject(dc, font_);
    gdi.SetTextColor(dc, RGB(0xd1, 0xd5, 0xdb));
    RECT text{client.left + gap, client.bottom / 2 - gap * 4, client.right - gap,
              client.bottom / 2 + gap * 2};
    DrawTextW(dc, kNoRuntimeText, -1, &text, DT_CENTER | DT_TOP | DT_SINGLELINE);
    gdi.SelectObject(dc, old);
  }

  // A minimised window's placement is its last normal one, in screen coordinates.
  RECT normalRect() {
    RECT r{};
    if (!IsIconic(window_)) {
      GetWindowRect(window_, &r);
      return r;
    }
    WINDOWPLACEMENT placement{sizeof placement};
    GetWindowPlacement(window_, &placement);
    r = placement.rcNormalPosition;  // work-area coordinates
    MONITORINFO info{sizeof info};
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info)) {
      OffsetRect(&r, info.rcWork.left - info.rcMonitor.left, info.rcWork.top - info.rcMonitor.top);
    }
    return r;
  }

  LRESULT handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
      case WM_GETMINMAXINFO: {
        unsigned dpi = GetDpiForWindow(window_);
        auto* info = reinterpret_cast<MINMAXINFO*>(l);
        info->ptMinTrackSize.x = static_cast<LONG>(pixelsFromDip(options_.minWidth, dpi));
        info->ptMinTrackSize.y = static_cast<LONG>(pixelsFromDip(options_.minHeight, dpi));
        return 0;
      }
      case WM_DPICHANGED: {
        const RECT* suggested = reinterpret_cast<const RECT*>(l);
        SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        layOutPanel();
        return 0;
      }
      case WM_MOVE:
        if (view_) view_->moved();  // its pop-ups (menus, pickers) open in the right place
        return 0;
      case WM_SIZE:
        if (view_) view_->fit();
        layOutPanel();
        return 0;
      case WM_SETFOCUS:
        if (view_ && !failed_) view_->focus();
        return 0;
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window_, &ps);
        if (failed_) paintPanel(dc);
        EndPaint(window_, &ps);
        return 0;
      }
      case DM_GETDEFID:  // Enter presses the runtime button
        if (button_) return MAKELRESULT(kRuntimeButton, DC_HASDEFID);
        return 0;
      case WM_COMMAND:
        if (LOWORD(w) == kRuntimeButton) realSystem().openURL(win::kWebViewRuntimePage);
        return 0;
      case kSecondStartMessage:
        if (handlers_.onSecondStart) handlers_.onSecondStart(*this);
        return 0;
      case WM_CLOSE:
        if (handlers_.onBeforeClose) handlers_.onBeforeClose(*this);
        if (options_.hideOnClose) {
          ShowWindow(window_, SW_HIDE);  // the agent keeps running; a later start shows it
        } else {
          DestroyWindow(window_);
        }
        return 0;
      case WM_DESTROY:
        view_.reset();  // the web view closes while its window is still there
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window_, message, w, l);
    }
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
      auto* self = static_cast<Win32WindowShell*>(create->lpCreateParams);
      self->window_ = window;
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* shell = reinterpret_cast<Win32WindowShell*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!shell || !shell->window_) return DefWindowProcW(window, message, w, l);
    try {
      return shell->handle(message, w, l);
    } catch (...) {
      return DefWindowProcW(window, message, w, l);  // nothing may unwind through Windows
    }
  }

  WindowOptions options_;
  WindowHandlers handlers_;
  HWND window_ = nullptr;
  std::atomic<HWND> published_{nullptr};  // for second starts, from another thread
  HBRUSH background_ = nullptr;
  HWND button_ = nullptr;
  HFONT font_ = nullptr, headingFont_ = nullptr;
  std::unique_ptr<win::WebView> view_;
  bool shownOnce_ = false;
  bool failed_ = false;
};

}  // namespace

WindowShell& realWindowShell() {
  static Win32WindowShell shell;
  return shell;
}

}  // namespace tw
