// Loads the window module (tagwright-window.so, beside the program) when a window is wanted.
#include <dlfcn.h>

#include <cstdlib>
#include <mutex>

#include "platform/system.h"
#include "platform/window_shell.h"

namespace tw {

namespace {

// Stands in when the module cannot be loaded: no window can be shown.
class NoWindow final : public WindowShell {
 public:
  explicit NoWindow(std::string why) : why_(std::move(why)) {}
  bool available() override { return false; }
  Error run(const WindowOptions&, const WindowHandlers&) override {
    return Error("cannot open the window: " + why_);
  }
  void secondStart() override {}

 private:
  std::string why_;
};

bool haveDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* v = std::getenv(name);
    if (v && *v) return true;
  }
  return false;
}

}  // namespace

WindowShell& realWindowShell() {
  static WindowShell* shell = []() -> WindowShell* {
    if (!haveDisplay()) return new NoWindow("no display");
    Result<std::filesystem::path> self = realSystem().programPath();
    if (self.failed()) return new NoWindow(self.error().text());
    std::filesystem::path module = self.value().parent_path() / "tagwright-window.so";
    void* lib = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      return new NoWindow(why ? why : module.string());
    }
    auto entry = reinterpret_cast<WindowShell* (*)()>(dlsym(lib, "tagwright_window_shell"));
    if (!entry) return new NoWindow("the window module has no entry point");
    return entry();
  }();
  return *shell;
}

}  // namespace tw
