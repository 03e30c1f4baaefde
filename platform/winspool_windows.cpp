#include "platform/winspool_windows.h"

#include <mutex>

namespace tw::win {

namespace {

template <class F>
void bind(HMODULE lib, F& fn, const char* name, bool& all) {
  fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(lib, name)));
  all = all && fn != nullptr;
}

HMODULE systemLibrary(const wchar_t* name) {
  return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace

const Winspool& winspool() {
  static Winspool api;
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE lib = systemLibrary(L"winspool.drv");
    if (!lib) return;
    bool all = true;
    bind(lib, api.EnumPrintersW, "EnumPrintersW", all);
    bind(lib, api.GetDefaultPrinterW, "GetDefaultPrinterW", all);
    bind(lib, api.OpenPrinterW, "OpenPrinterW", all);
    bind(lib, api.ClosePrinter, "ClosePrinter", all);
    bind(lib, api.StartDocPrinterW, "StartDocPrinterW", all);
    bind(lib, api.StartPagePrinter, "StartPagePrinter", all);
    bind(lib, api.WritePrinter, "WritePrinter", all);
    bind(lib, api.EndPagePrinter, "EndPagePrinter", all);
    bind(lib, api.EndDocPrinter, "EndDocPrinter", all);
    bind(lib, api.DocumentPropertiesW, "DocumentPropertiesW", all);
    api.loaded = all;
  });
  return api;
}

const Gdi& gdi() {
  static Gdi api;
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE lib = systemLibrary(L"gdi32.dll");
    if (!lib) return;
    bool all = true;
    bind(lib, api.CreateDCW, "CreateDCW", all);
    bind(lib, api.DeleteDC, "DeleteDC", all);
    bind(lib, api.GetDeviceCaps, "GetDeviceCaps", all);
    bind(lib, api.StartDocW, "StartDocW", all);
    bind(lib, api.EndDoc, "EndDoc", all);
    bind(lib, api.AbortDoc, "AbortDoc", all);
    bind(lib, api.StartPage, "StartPage", all);
    bind(lib, api.EndPage, "EndPage", all);
    bind(lib, api.SetStretchBltMode, "SetStretchBltMode", all);
    bind(lib, api.StretchDIBits, "StretchDIBits", all);
    api.loaded = all;
  });
  return api;
}

}  // namespace tw::win
