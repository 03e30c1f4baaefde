#include "platform/cups_api_linux.h"

#include <dlfcn.h>

#include <mutex>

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

Error lastError() {
  const char* text = api().cupsLastErrorString();
  return Error(text && *text ? text : "unknown CUPS error");
}

http_t* connect(Error* error) {
  const Api& c = api();
  if (!c.loadError.empty()) {
    *error = Error(c.loadError);
    return nullptr;
  }
  http_t* http = c.httpConnect2(c.cupsServer(), c.ippPort(), nullptr, AF_UNSPEC, c.cupsEncryption(),
                                1, 30000, nullptr);
  if (!http) *error = lastError();
  return http;
}

}  // namespace tw::cups
