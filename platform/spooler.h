#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

// An installed printer as the spooler lists it; empty texts where it gives none.
struct SpooledPrinter {
  std::string name;
  std::string driver;
  std::string port;
};

// An installed printer's condition as the spooler reports it.
struct QueueCondition {
  enum class State { Idle, Printing, Stopped };
  State state = State::Idle;
  // The reasons in IPP's keywords ("media-empty-error", "paused", "offline-report"…); the
  // Windows status bits are named with the same keywords.
  std::vector<std::string> reasons;
  int64_t jobs = 0;     // jobs queued for it
  std::string message;  // the system's own text about it, if it has one
};

// The error of any spooler or driver call that the print system left unanswered for too long
// (a hung scheduler): the caller passes it on as it is, not as a missing printer.
inline constexpr const char* kPrintSystemSilent = "the print system does not answer";

// The system print spooler, cut down to the calls raw printing needs (winspool on
// Windows, CUPS on Linux). Each call stands for one spooler operation and reports failure
// with the system's own message text; the logic around the calls (merging, chunking, the
// closing order and the user's messages) is written once, in core/printing.
class Spooler {
 public:
  using Handle = uint64_t;

  virtual ~Spooler() = default;

  // The installed printers in the spooler's order.
  virtual Result<std::vector<SpooledPrinter>> listPrinters() = 0;
  // The default printer's name; "" when there is none or it cannot be read.
  virtual std::string defaultPrinter() = 0;

  // The printer's condition; none when no installed printer has that name.
  virtual Result<std::optional<QueueCondition>> queueCondition(const std::string& name) = 0;

  virtual Result<Handle> openPrinter(const std::string& name) = 0;
  virtual void closePrinter(Handle printer) = 0;
  // Starts a document of raw printer-language bytes.
  virtual Error startDoc(Handle printer, const std::string& title) = 0;
  virtual void startPage(Handle printer) = 0;
  // Hands bytes to the spooler; gives how many it took.
  virtual Result<size_t> write(Handle printer, const char* data, size_t size) = 0;
  virtual void endPage(Handle printer) = 0;
  virtual void endDoc(Handle printer) = 0;
};

// The spooler of the system the program was built for.
Spooler& realSpooler();

}  // namespace tw
