// The Windows spooler (winspool.drv, bound on first use).
#include <windows.h>
#include <winspool.h>

#include <vector>

#include "platform/spooler.h"
#include "platform/windows_text.h"
#include "platform/winspool_windows.h"

namespace tw {

namespace {

using win::winspool;
using win::Winspool;

// Implements the spooler interface over winspool functions taken from the table that winspool()
// returns, with each Handle being a Windows printer HANDLE cast to 64 bits. Listing, the default
// printer, queue conditions and opening first check that the table is loaded; the document and
// page calls use it directly on a handle from openPrinter. Failures become the text of
// GetLastError, or of ERROR_PROC_NOT_FOUND when the functions are not loaded.
Error lastError() {
  return Error(win::systemMessage(GetLastError()));
}
Error notLoaded() {
  return Error(win::systemMessage(ERROR_PROC_NOT_FOUND));
}

class WinSpooler final : public Spooler {
 public:
  Result<std::vector<SpooledPrinter>> listPrinters() override {
    const Winspool& w = winspool();
    if (!w.loaded) return notLoaded();
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0, returned = 0;
    // With no buffer, the call only reports the byte size it needs; a size of 0 means there are no
    // printers, so the list is empty.
    w.EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &returned);  // result not examined
    if (needed == 0) return std::vector<SpooledPrinter>{};
    // The entries' name, driver and port strings point into this same buffer, so it must live
    // until they are converted.
    std::vector<BYTE> buffer(needed);
    // If a printer was added between the two calls, `needed` is too small and the call's error is
    // returned.
    if (!w.EnumPrintersW(flags, nullptr, 2, buffer.data(), needed, &needed, &returned)) {
      return lastError();
    }
    std::vector<SpooledPrinter> printers;
    auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
      printers.push_back({win::u8(info[i].pPrinterName), win::u8(info[i].pDriverName),
                          win::u8(info[i].pPortName)});
    }
    return printers;
  }

  std::string defaultPrinter() override {
    const Winspool& w = winspool();
    if (!w.loaded) return "";
    wchar_t name[512] = {};
    // The size is in characters and includes the terminator; a longer name fails and gives "".
    DWORD size = 512;
    if (!w.GetDefaultPrinterW(name, &size)) return "";
    return win::u8(name);
  }

  Result<std::optional<QueueCondition>> queueCondition(const std::string& name) override {
    const Winspool& w = winspool();
    if (!w.loaded) return notLoaded();
    bool ok = true;
    std::wstring wide = win::u16(name, &ok);
    HANDLE printer = nullptr;
    if (!ok || !w.OpenPrinterW(wide.data(), &printer, nullptr)) {
      // A name that cannot be converted, or that winspool calls invalid, means no such printer;
      // any other failure is an error.
      if (!ok || GetLastError() == ERROR_INVALID_PRINTER_NAME) {
        return std::optional<QueueCondition>();
      }
      return lastError();
    }
    DWORD needed = 0;
    w.GetPrinterW(printer, 2, nullptr, 0, &needed);  // asks for the size only
    std::vector<BYTE> buffer(needed);
    bool read = needed > 0 && w.GetPrinterW(printer, 2, buffer.data(), needed, &needed);
    // The error is read before ClosePrinter, which could replace the last error.
    Error error = read ? Error() : lastError();
    w.ClosePrinter(printer);
    if (!read) return error;
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    win::QueueConditionParts parts = win::conditionFromStatus(info->Status);
    QueueCondition condition;
    condition.jobs = info->cJobs;
    condition.reasons = std::move(parts.reasons);
    // A paused queue is Stopped whatever it holds; otherwise 3 jobs with no printing bit still
    // give Printing, and 0 jobs with no bits give Idle.
    condition.state = parts.paused                        ? QueueCondition::State::Stopped
                      : parts.printing || info->cJobs > 0 ? QueueCondition::State::Printing
                                                          : QueueCondition::State::Idle;
    return std::optional<QueueCondition>(std::move(condition));
  }

  Result<Handle> openPrinter(const std::string& name) override {
    const Winspool& w = winspool();
    if (!w.loaded) return notLoaded();
    bool ok = true;
    std::wstring wide = win::u16(name, &ok);
    HANDLE printer = nullptr;
    if (!w.OpenPrinterW(ok ? wide.data() : nullptr, &printer, nullptr)) return lastError();
    return reinterpret_cast<Handle>(printer);
  }

  void closePrinter(Handle h) override { winspool().ClosePrinter(reinterpret_cast<HANDLE>(h)); }

  Error startDoc(Handle h, const std::string& title) override {
    std::wstring name = win::u16(title);
    wchar_t raw[] = L"RAW";
    // The RAW datatype has the spooler pass the bytes to the printer as they are.
    DOC_INFO_1W doc{name.data(), nullptr, raw};
    if (winspool().StartDocPrinterW(reinterpret_cast<HANDLE>(h), 1,
                                    reinterpret_cast<LPBYTE>(&doc)) == 0) {
      return lastError();
    }
    return ok();
  }

  void startPage(Handle h) override { winspool().StartPagePrinter(reinterpret_cast<HANDLE>(h)); }

  Result<size_t> write(Handle h, const char* data, size_t size) override {
    DWORD written = 0;
    // A success that took 0 bytes counts as a failure, so a caller that loops until all bytes are
    // taken cannot loop forever.
    if (!winspool().WritePrinter(reinterpret_cast<HANDLE>(h), const_cast<char*>(data),
                                 static_cast<DWORD>(size), &written) ||
        written == 0) {
      return lastError();
    }
    return static_cast<size_t>(written);
  }

  void endPage(Handle h) override { winspool().EndPagePrinter(reinterpret_cast<HANDLE>(h)); }
  void endDoc(Handle h) override { winspool().EndDocPrinter(reinterpret_cast<HANDLE>(h)); }
};

}  // namespace

Spooler& realSpooler() {
  static WinSpooler spooler;
  return spooler;
}

}  // namespace tw
