/*
 * Sends a raw payload to an installed printer through the platform spooler. openPrinter turns a
 * failed open into a user message by way of notOpened. sysPrintRaw then calls the spooler in the
 * order open, startDoc, startPage, writes, endPage, endDoc, close. It cuts the payload into pieces
 * of at most 1 MiB and continues after short writes.
 */
#include "core/printing/raw_spooling.h"

#include <vector>

#include "core/base/format.h"
#include "core/base/text.h"

namespace tw {

namespace {
// The largest piece handed to a single spooler write.
constexpr size_t kPiece = 1 << 20;
}

Error notOpened(const std::string& name, const Error& why) {
  // The print system's silent error is passed on as it is, without the "not found" wrapping.
  if (why.text() == kPrintSystemSilent) return why;
  return Error(
      Sprintf("printer \u201c%s\u201d not found on this computer (%v)", quotable(name), why));
}

Result<Spooler::Handle> openPrinter(Spooler& spooler, const std::string& name) {
  Result<Spooler::Handle> handle = spooler.openPrinter(name);
  if (handle.failed()) return notOpened(name, handle.error());
  return handle;
}

Error sysPrintRaw(Spooler& spooler, const std::string& name, const RawPayload& payload,
                  const std::string& title) {
  Result<Spooler::Handle> opened = openPrinter(spooler, name);
  if (opened.failed()) return opened.error();
  Spooler::Handle printer = opened.value();
  // If the document did not start, no page or document is open, so only the printer is closed.
  if (Error e = spooler.startDoc(printer, title)) {
    spooler.closePrinter(printer);
    return Error(Sprintf("the printer refused the job: %v", e));
  }
  spooler.startPage(printer);
  Error result;
  PayloadCursor cursor(payload);
  std::vector<char> scratch;
  while (!cursor.done()) {
    // peek may copy bytes that span payload parts into scratch, so one buffer is reused for every
    // piece.
    std::string_view piece = cursor.peek(kPiece, scratch);
    Result<size_t> written = spooler.write(printer, piece.data(), piece.size());
    // A write that takes zero bytes is treated as a failure; otherwise the loop would never
    // advance.
    if (written.failed() || written.value() == 0) {
      Error why = written.failed() ? written.error() : Error("the printer took no data");
      result = Error(Sprintf("sending to the printer failed: %v", why));
      break;
    }
    cursor.advance(written.value());
  }
  // These run after a failed write too, so the spooler always sees the document ended and the
  // printer closed.
  spooler.endPage(printer);
  spooler.endDoc(printer);
  spooler.closePrinter(printer);
  return result;
}

}  // namespace tw
