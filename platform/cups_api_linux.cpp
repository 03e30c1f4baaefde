#include "platform/cups_api_linux.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/spooler.h"

namespace tw::cups {

const Api& api() {
  static Api bound;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      bound.loadError = std::string("CUPS is not available: ") + (why ? why : "libcups.so.2");
      return;
    }
#define TAGWRIGHT_BIND(name)                                           \
  bound.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  if (!bound.name && bound.loadError.empty()) {                        \
    bound.loadError = "CUPS is not available: libcups has no " #name;  \
  }
    TAGWRIGHT_CUPS_FUNCTIONS(TAGWRIGHT_BIND)
#undef TAGWRIGHT_BIND
  });
  return bound;
}

namespace {

// The seconds this thread has waited on the scheduler in vain since its last connect (CUPS
// keeps its state per thread, and so does this). CUPS calls `keepWaiting` after every second
// without an answer, and retries a failed request by itself: once the budget is spent, every
// further wait ends at its first second, so retries cannot add up to minutes.
constexpr double kWaitStep = 1;
thread_local double waitedInVain = 0;
thread_local bool waitRanOut = false;

int keepWaiting(http_t*, void*) {
  waitedInVain += kWaitStep;
  if (waitedInVain >= kSchedulerWaitSeconds) waitRanOut = true;
  return waitRanOut ? 0 : 1;
}

}  // namespace

Error lastError() {
  if (waitRanOut) return Error(kPrintSystemSilent);
  const char* text = api().cupsLastErrorString();
  return Error(text && *text ? text : "unknown CUPS error");
}

http_t* connect(Error* error) {
  const Api& c = api();
  if (!c.loadError.empty()) {
    *error = Error(c.loadError);
    return nullptr;
  }
  waitedInVain = 0;
  waitRanOut = false;
  http_t* http = c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC, c.cupsEncryption(),
                                1, 30000, nullptr);
  if (!http) {
    *error = lastError();
    return nullptr;
  }
  c.httpSetTimeout(http, kWaitStep, keepWaiting, nullptr);
  return http;
}

http_t* connectAnswering(Error* error) {
  http_t* http = connect(error);
  if (!http) return nullptr;
  (void)api().cupsGetDefault2(http);  // the answer itself does not matter
  if (!waitRanOut) return http;
  api().httpClose(http);
  *error = Error(kPrintSystemSilent);
  return nullptr;
}

}  // namespace tw::cups
