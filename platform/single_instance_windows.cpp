// One program per user on Windows: a named mutex in the user's session, and a message-only
// window through which later starts hand over their arguments and working folder
// (WM_COPYDATA).
#include <windows.h>

#include <chrono>
#include <thread>

#include "platform/hand_over.h"
#include "platform/window_shell.h"
#include "platform/windows_text.h"

namespace tw {

namespace {

constexpr const wchar_t* kHandOverClass = L"TagwrightHandOver";
// Marks our hand-over among the WM_COPYDATA messages any program may send.
constexpr ULONG_PTR kHandOverTag = 0x54574831;  // "TWH1"

std::string workingFolder() {
  wchar_t folder[MAX_PATH * 4];
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(std::size(folder)), folder);
  return n > 0 && n < std::size(folder) ? win::u8(folder) : std::string();
}

class MutexSingleInstance final : public SingleInstance {
 public:
  Error acquire(const std::string& key, const std::vector<std::string>& args,
                bool* handedOver) override {
    *handedOver = false;
    std::wstring name = L"Local\\" + win::u16(key);  // Local: this session only
    mutex_ = CreateMutexW(nullptr, TRUE, name.c_str());
    if (!mutex_)
      return Error("cannot make the single-instance lock: " + win::systemMessage(GetLastError()));
    if (GetLastError() != ERROR_ALREADY_EXISTS) return ok();
    CloseHandle(mutex_);
    mutex_ = nullptr;

    // Another start holds it: hand over. It may still be making its window.
    std::string message = encodeHandOver({workingFolder(), args});
    COPYDATASTRUCT data{kHandOverTag, static_cast<DWORD>(message.size()), message.data()};
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (HWND first = FindWindowExW(HWND_MESSAGE, nullptr, kHandOverClass, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(first, &pid);
        AllowSetForegroundWindow(pid);  // so that it may bring its window to the front
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(first, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                                SMTO_ABORTIFHUNG, 5000, &answer) &&
            answer == TRUE) {
          *handedOver = true;
          return ok();
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Error("another Tagwright runs but does not answer");
  }

  void listen(std::function<void()> onSecondStart) override {
    if (!mutex_) return;
    onSecondStart_ = std::move(onSecondStart);
    try {
      std::thread([this] {
        try {
          receive();
        } catch (...) {
          // No hand-overs from here on; later starts say the first does not answer.
        }
      }).detach();
    } catch (...) {
      // No thread to listen on: later starts say so.
    }
  }

 private:
  void receive() {
    WNDCLASSEXW wc{sizeof wc};
    wc.lpfnWndProc = &MutexSingleInstance::procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kHandOverClass;
    RegisterClassExW(&wc);
    HWND window = CreateWindowExW(0, kHandOverClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
    if (!window) return;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  }

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, w, l);
    auto* self = reinterpret_cast<MutexSingleInstance*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(l);
    if (!self || !data || data->dwData != kHandOverTag) return FALSE;
    std::string_view bytes(static_cast<const char*>(data->lpData), data->lpData ? data->cbData : 0);
    if (!decodeHandOver(bytes)) return FALSE;  // the folder and arguments are not used
    try {
      self->onSecondStart_();
    } catch (...) {
      return FALSE;  // this hand-over is lost; the next start is taken as usual
    }
    return TRUE;
  }

  HANDLE mutex_ = nullptr;
  std::function<void()> onSecondStart_;
};

}  // namespace

SingleInstance& realSingleInstance() {
  static MutexSingleInstance instance;
  return instance;
}

}  // namespace tw
