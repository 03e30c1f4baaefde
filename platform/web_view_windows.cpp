// The WebView2 web view: the runtime is found and started by Microsoft's WebView2Loader.dll,
// shipped beside Tagwright.exe and loaded from there by its full path. (The SDK's static
// loader is built for Microsoft's compiler and does not link with MinGW-w64.)
#include "platform/web_view_windows.h"

#include <objbase.h>
#include <shlwapi.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <type_traits>
#include <utility>

#include "WebView2.h"
#include "platform/system.h"
#include "platform/window_rules.h"
#include "platform/windows_text.h"

namespace tw::win {

namespace {

// The program's own origin: the start page is answered from memory at this address, so it
// is a secure context, and the web application it opens is another origin.
constexpr std::string_view kOwnOrigin = "https://tagwright-start.example";

// A reference to a COM object, released when it goes.
template <class T>
class Com {
 public:
  Com() = default;
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  // The moved-from object is left empty, so only one of the two releases the reference.
  Com(Com&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~Com() { reset(); }
  // Takes over a reference the caller already holds.
  static Com adopt(T* p) {
    Com c;
    c.p_ = p;
    return c;
  }
  // Releases any held reference first, then hands the slot to an out-parameter call whose new
  // reference this `Com` then owns.
  T** put() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // Adds a reference to `p` before releasing the old one, so resetting to the pointer already held
  // keeps it alive. Objects lent to callbacks are kept this way.
  void reset(T* p = nullptr) {
    if (p) p->AddRef();
    if (p_) p_->Release();
    p_ = p;
  }

 private:
  T* p_ = nullptr;
};

// A string the web view handed over, freed with CoTaskMemFree.
struct TaskString {
  // Pass `&text` to an SDK getter, which allocates the string. A null `text` gives an empty
  // `utf8()` result.
  LPWSTR text = nullptr;
  ~TaskString() { CoTaskMemFree(text); }
  std::string utf8() const { return text ? u8(text) : std::string(); }
};

// A completion or event handler around a function: the SDK's handlers are COM objects with
// one Invoke.
template <class Interface, class... Args>
class Handler final : public Interface {
 public:
  Handler(const IID& iid, std::function<HRESULT(Args...)> fn) : iid_(iid), fn_(std::move(fn)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    // Answers only for `IUnknown` and the one handler interface this object was made for.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, iid_)) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  // The object deletes itself when the last reference goes. The count starts at 1 for the
  // reference that `newHandler` adopts.
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return fn_(args...);
    } catch (...) {
      return E_FAIL;  // nothing may escape into the web view
    }
  }

 private:
  // Kept by reference, so the IID passed in must outlive the handler. `TW_HANDLER` passes the
  // SDK's global `IID_` constants.
  const IID& iid_;
  std::function<HRESULT(Args...)> fn_;
  std::atomic<ULONG> refs_{1};
};

// `Args` is deduced from the interface's `Invoke` member, so a lambda is checked against the SDK's
// signature. `type_identity_t` keeps `fn` out of deduction so the lambda can convert.
template <class Interface, class... Args>
Com<Interface> newHandler(HRESULT (STDMETHODCALLTYPE Interface::*)(Args...), const IID& iid,
                          std::type_identity_t<std::function<HRESULT(Args...)>> fn) {
  return Com<Interface>::adopt(new Handler<Interface, Args...>(iid, std::move(fn)));
}
// `TW_HANDLER(I, fn)` pairs `I::Invoke` with the matching `IID_I` constant.
#define TW_HANDLER(Interface, fn) newHandler(&Interface::Invoke, IID_##Interface, fn)

std::string hresultText(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  std::string message = systemMessage(static_cast<DWORD>(hr));
  // Gives the system's message followed by the code as eight hex digits in parentheses, or just
  // the code when the system has no text for it.
  return message.empty() ? std::string(code) : message + " (" + code + ")";
}

// Both pointers stay null until `loadLoader` finds both exports.
struct Loader {
  decltype(&::CreateCoreWebView2EnvironmentWithOptions) createEnvironment = nullptr;
  decltype(&::GetAvailableCoreWebView2BrowserVersionString) runtimeVersion = nullptr;
};

// WebView2Loader.dll from the program's own folder, never from the search path.
bool loadLoader(Loader* loader, std::string* why) {
  Result<std::filesystem::path> self = realSystem().programPath();
  if (self.failed()) {
    *why = "the program's own path is not known: " + self.error().text();
    return false;
  }
  std::filesystem::path path = self.value().parent_path() / "WebView2Loader.dll";
  // With a full path, `LOAD_WITH_ALTERED_SEARCH_PATH` makes the DLL's own dependencies resolve
  // starting from its folder.
  HMODULE dll = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!dll) {
    *why = "WebView2Loader.dll could not be loaded from beside the program: " +
           systemMessage(GetLastError());
    return false;
  }
  // The `FARPROC` is cast by way of `void*` to the exact function type taken from the SDK
  // declaration.
  loader->createEnvironment = reinterpret_cast<decltype(loader->createEnvironment)>(
      reinterpret_cast<void*>(GetProcAddress(dll, "CreateCoreWebView2EnvironmentWithOptions")));
  loader->runtimeVersion = reinterpret_cast<decltype(loader->runtimeVersion)>(
      reinterpret_cast<void*>(GetProcAddress(dll, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!loader->createEnvironment || !loader->runtimeVersion) {
    *why = "WebView2Loader.dll beside the program is not the expected one";
    return false;
  }
  return true;
}

class WebView2 final : public WebView {
 public:
  WebView2(HWND window, WebViewSettings settings, std::function<void(const std::string&)> onFailed)
      : window_(window), settings_(std::move(settings)), onFailed_(std::move(onFailed)) {}

  // `alive_` is cleared first, so completion handlers that arrive after this object is gone do
  // nothing. The controller is closed only if it was ever made.
  ~WebView2() override {
    *alive_ = false;
    if (controller_) controller_->Close();
  }

  // Startup is a chain. `start` loads the loader and asks for an environment, `onEnvironment` asks
  // for a controller, and `onController` sets up the view and navigates. A failure at any step
  // goes to `fail`.
  void start() {
    Loader loader;
    std::string why;
    if (!loadLoader(&loader, &why)) return fail(why);
    TaskString version;
    // Asking for the installed runtime's version first gives a plain message when no runtime is
    // present.
    HRESULT hr = loader.runtimeVersion(nullptr, &version.text);
    if (FAILED(hr) || !version.text)
      return fail("the Microsoft Edge WebView2 Runtime is not installed");
    // Each completion handler keeps its own copy of the shared flag, so the flag can still be read
    // after this object is destroyed.
    std::shared_ptr<bool> alive = alive_;
    auto done = TW_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                           ([this, alive](HRESULT result, ICoreWebView2Environment* environment) {
                             if (*alive) onEnvironment(result, environment);
                             return S_OK;
                           }));
    // Only the data folder is given. The browser folder and the options are null, so the loader
    // picks the installed runtime.
    hr = loader.createEnvironment(nullptr, settings_.dataFolder.c_str(), nullptr, done.get());
    if (FAILED(hr)) fail("the WebView2 Runtime did not start: " + hresultText(hr));
  }

  void fit() override {
    // Does nothing until `onController` stores the controller, so sizing calls that come before
    // then are simply skipped.
    if (!controller_) return;
    RECT bounds;
    GetClientRect(window_, &bounds);
    controller_->put_Bounds(bounds);
  }

  void moved() override {
    if (controller_) controller_->NotifyParentWindowPositionChanged();
  }

  void focus() override {
    if (controller_) controller_->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  }

 private:
  // Only the first failure reaches `onFailed`. Later ones are dropped.
  void fail(const std::string& why) {
    if (failed_) return;
    failed_ = true;
    if (onFailed_) onFailed_(why);
  }

  void onEnvironment(HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || !environment) {
      return fail("the WebView2 Runtime did not start: " + hresultText(result));
    }
    // `reset` adds a reference, because the callback's argument is only lent for the call.
    environment_.reset(environment);
    std::shared_ptr<bool> alive = alive_;
    auto done = TW_HANDLER(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                           ([this, alive](HRESULT made, ICoreWebView2Controller* controller) {
                             if (*alive) onController(made, controller);
                             return S_OK;
                           }));
    HRESULT hr = environment->CreateCoreWebView2Controller(window_, done.get());
    if (FAILED(hr)) fail("the web view could not be made: " + hresultText(hr));
  }

  void onController(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || !controller) {
      return fail("the web view could not be made: " + hresultText(result));
    }
    controller_.reset(controller);
    // `ICoreWebView2Controller2` is optional, and without it the background colour is left unset.
    // Alpha 255 makes the colour opaque.
    Com<ICoreWebView2Controller2> withColour;
    if (SUCCEEDED(controller->QueryInterface(IID_ICoreWebView2Controller2,
                                             reinterpret_cast<void**>(withColour.put())))) {
      withColour->put_DefaultBackgroundColor(
          COREWEBVIEW2_COLOR{255, settings_.red, settings_.green, settings_.blue});
    }
    // A successful call that leaves `webView_` null also counts as failure.
    if (FAILED(controller->get_CoreWebView2(webView_.put())) || !webView_) {
      return fail("the web view could not be made");
    }
    Com<ICoreWebView2Settings> settings;
    if (SUCCEEDED(webView_->get_Settings(settings.put())) && settings) {
      settings->put_AreDefaultContextMenusEnabled(TRUE);
    }
    // Only requests to the own origin and plain `http` URLs are routed to `answerRequest`. Other
    // `https` requests never reach it.
    std::wstring ownFiles = u16(std::string(kOwnOrigin) + "/*");
    webView_->AddWebResourceRequestedFilter(ownFiles.c_str(),
                                            COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    webView_->AddWebResourceRequestedFilter(L"http://*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // The handlers live as long as the web view, which ends before this object.
    EventRegistrationToken token;
    // This handler and the next capture `this` without `alive_`, relying on the lifetime note
    // above.
    auto requests =
        TW_HANDLER(ICoreWebView2WebResourceRequestedEventHandler,
                   ([this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
                     answerRequest(args);
                     return S_OK;
                   }));
    webView_->add_WebResourceRequested(requests.get(), &token);
    auto permissions =
        TW_HANDLER(ICoreWebView2PermissionRequestedEventHandler,
                   ([this](ICoreWebView2*, ICoreWebView2PermissionRequestedEventArgs* args) {
                     answerPermission(args);
                     return S_OK;
                   }));
    webView_->add_PermissionRequested(permissions.get(), &token);
    // Sizes, shows and focuses the view before navigating to the start page, which `answerRequest`
    // then serves from memory.
    fit();
    controller->put_IsVisible(TRUE);
    focus();
    webView_->Navigate(u16(std::string(kOwnOrigin) + "/").c_str());
  }

  // The start page from memory; plain http anywhere but the loopback agent is refused
  // before it leaves the program.
  void answerRequest(ICoreWebView2WebResourceRequestedEventArgs* args) {
    Com<ICoreWebView2WebResourceRequest> request;
    TaskString uri;
    if (FAILED(args->get_Request(request.put())) || FAILED(request->get_Uri(&uri.text))) return;
    std::string url = uri.utf8();
    // A URL counts as the own origin only when `/` comes straight after it. A longer host that
    // starts with the same text, such as the origin followed by `.org`, falls through to the http
    // check.
    if (url.starts_with(kOwnOrigin) && url.substr(kOwnOrigin.size()).starts_with('/')) {
      std::string path = url.substr(kOwnOrigin.size());
      // The query and fragment are cut off, so `/?x=1` and `/#top` both serve the first page.
      // Every other path under the origin gets a 404.
      path = path.substr(0, path.find_first_of("?#"));
      if (path == "/" || path == "/index.html") {
        respond(args, 200, L"OK", L"Content-Type: text/html; charset=utf-8", settings_.firstPage);
      } else {
        respond(args, 404, L"Not Found", L"Content-Type: text/plain", "not found");
      }
      return;
    }
    // Plain http that `plainHttpAllowed` accepts gets no response here and goes ahead unchanged.
    if (!plainHttpAllowed(url)) {
      respond(args, 403, L"Forbidden", L"Content-Type: text/plain", "blocked: plain http");
    }
  }

  void respond(ICoreWebView2WebResourceRequestedEventArgs* args, int status, const wchar_t* reason,
               const wchar_t* headers, const std::string& body) {
    // The bytes are copied into a new stream, so `body` need not outlive this call. This
    // function's reference is released once the response has been created.
    IStream* made = SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()),
                                      static_cast<UINT>(body.size()));
    if (!made) return;
    Com<ICoreWebView2WebResourceResponse> response;
    HRESULT hr =
        environment_->CreateWebResourceResponse(made, status, reason, headers, response.put());
    made->Release();
    // If the response cannot be created, no response is set.
    if (SUCCEEDED(hr)) args->put_Response(response.get());
  }

  void answerPermission(ICoreWebView2PermissionRequestedEventArgs* args) {
    TaskString uri;
    COREWEBVIEW2_PERMISSION_KIND kind = COREWEBVIEW2_PERMISSION_KIND_UNKNOWN_PERMISSION;
    if (FAILED(args->get_Uri(&uri.text)) || FAILED(args->get_PermissionKind(&kind))) return;
    // `AsTheWebViewWould` leaves the state unset, so the runtime's own default handling applies.
    switch (decidePermission(uri.utf8(), permissionKind(kind), settings_.webOrigins)) {
      case PermissionAnswer::Allow:
        args->put_State(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
        break;
      case PermissionAnswer::Deny:
        args->put_State(COREWEBVIEW2_PERMISSION_STATE_DENY);
        break;
      case PermissionAnswer::AsTheWebViewWould:
        break;
    }
  }

  // This SDK has no kind for local network access yet (newer ones add it): until it does,
  // the runtime asks the user itself when a page calls the agent.
  static PermissionKind permissionKind(COREWEBVIEW2_PERMISSION_KIND) {
    // Every kind maps to `Other`, so `decidePermission` decides from the URI and `webOrigins`
    // alone.
    return PermissionKind::Other;
  }

  HWND window_;
  WebViewSettings settings_;
  std::function<void(const std::string&)> onFailed_;
  // Shared with pending completion handlers, and set to false by the destructor.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool failed_ = false;
  // These three are filled in this order as the startup chain goes on. Each stays empty until its
  // step succeeds.
  Com<ICoreWebView2Environment> environment_;
  Com<ICoreWebView2Controller> controller_;
  Com<ICoreWebView2> webView_;
};

}  // namespace

std::unique_ptr<WebView> startWebView(HWND window, const WebViewSettings& settings,
                                      std::function<void(const std::string&)> onFailed) {
  // `start` may already call `onFailed` before this returns. The later steps finish in completion
  // handlers after it returns.
  auto view = std::make_unique<WebView2>(window, settings, std::move(onFailed));
  view->start();
  return view;
}

}  // namespace tw::win
