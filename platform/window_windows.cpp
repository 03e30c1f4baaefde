// The Windows build has no desktop window yet (the WebView2 window is the one piece still to
// come): the program runs its Print Agent, and one program per user is kept with a mutex.
#include <windows.h>

#include "platform/system.h"
#include "platform/window_shell.h"

namespace tw {

namespace {

class AgentOnlyShell final : public WindowShell {
 public:
  bool available() override { return true; }
  Error run(const WindowOptions&, const WindowHandlers& handlers) override {
    if (handlers.onNotice) {
      handlers.onNotice(
          "This build has no window yet; the Print Agent runs until the program is stopped");
    }
    realSystem().waitForStopRequest();
    return ok();
  }
  void secondStart() override {}
};

class MutexSingleInstance final : public SingleInstance {
 public:
  Error acquire(const std::string& key, const std::vector<std::string>&,
                bool* handedOver) override {
    std::wstring name = L"Local\\" + std::wstring(key.begin(), key.end());
    mutex_ = CreateMutexW(nullptr, TRUE, name.c_str());
    // Without a window there is nothing to bring to the front: a later start just ends.
    *handedOver = mutex_ && GetLastError() == ERROR_ALREADY_EXISTS;
    return ok();
  }
  void listen(std::function<void()>) override {}

 private:
  HANDLE mutex_ = nullptr;
};

}  // namespace

WindowShell& realWindowShell() {
  static AgentOnlyShell shell;
  return shell;
}

SingleInstance& realSingleInstance() {
  static MutexSingleInstance instance;
  return instance;
}

}  // namespace tw
