#include "platform/winspool_windows.h"

#include <algorithm>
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
    bind(lib, api.GetPrinterW, "GetPrinterW", all);
    api.loaded = all;
  });
  return api;
}

QueueConditionParts conditionFromStatus(DWORD status) {
  static const struct {
    DWORD bit;
    const char* reason;
  } named[] = {
      {PRINTER_STATUS_PAUSED, "paused"},
      {PRINTER_STATUS_PAPER_OUT, "media-empty-error"},
      {PRINTER_STATUS_NO_TONER, "toner-empty-error"},
      {PRINTER_STATUS_DOOR_OPEN, "door-open-error"},
      {PRINTER_STATUS_OUT_OF_MEMORY, "spool-area-full-error"},
      {PRINTER_STATUS_PAPER_JAM, "media-jam-error"},
      {PRINTER_STATUS_PAPER_PROBLEM, "media-needed-error"},
      {PRINTER_STATUS_OUTPUT_BIN_FULL, "output-area-full-error"},
      {PRINTER_STATUS_USER_INTERVENTION, "other-error"},
      {PRINTER_STATUS_ERROR, "other-error"},
      {PRINTER_STATUS_OFFLINE, "offline-report"},
      {PRINTER_STATUS_NOT_AVAILABLE, "offline-report"},
      {PRINTER_STATUS_TONER_LOW, "toner-low-warning"},
  };
  QueueConditionParts parts;
  parts.paused = (status & PRINTER_STATUS_PAUSED) != 0;
  parts.printing =
      (status & (PRINTER_STATUS_PRINTING | PRINTER_STATUS_PROCESSING | PRINTER_STATUS_BUSY)) != 0;
  for (const auto& n : named) {
    if ((status & n.bit) == 0) continue;
    if (std::find(parts.reasons.begin(), parts.reasons.end(), n.reason) == parts.reasons.end()) {
      parts.reasons.push_back(n.reason);
    }
  }
  return parts;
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
    bind(lib, api.CreateSolidBrush, "CreateSolidBrush", all);
    bind(lib, api.CreateFontW, "CreateFontW", all);
    bind(lib, api.DeleteObject, "DeleteObject", all);
    bind(lib, api.SelectObject, "SelectObject", all);
    bind(lib, api.SetTextColor, "SetTextColor", all);
    bind(lib, api.SetBkMode, "SetBkMode", all);
    api.loaded = all;
  });
  return api;
}

}  // namespace tw::win
