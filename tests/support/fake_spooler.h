#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/spooler.h"

namespace tw::test {

// A spooler in memory that records every call ("open Zebra", "write 1048576", ...) and
// fails where a test asks it to.
class FakeSpooler : public Spooler {
 public:
  Result<std::vector<SpooledPrinter>> listPrinters() override;
  std::string defaultPrinter() override;
  Result<std::optional<QueueCondition>> queueCondition(const std::string& name) override;
  Result<Handle> openPrinter(const std::string& name) override;
  void closePrinter(Handle printer) override;
  Error startDoc(Handle printer, const std::string& title) override;
  void startPage(Handle printer) override;
  Result<size_t> write(Handle printer, const char* data, size_t size) override;
  void endPage(Handle printer) override;
  void endDoc(Handle printer) override;

  std::vector<std::string> takeCalls();

  std::mutex mutex;
  std::vector<SpooledPrinter> printers;
  std::string defaultName;
  std::string listError;       // non-empty: listing fails with it
  std::string startDocError;   // non-empty: startDoc fails with it
  std::string conditionError;  // non-empty: reading a printer's condition fails with it
  std::map<std::string, QueueCondition> conditions;  // a listed printer not here is idle
  // Decides how much of each write is taken; an error fails it. Default: all of it.
  std::function<Result<size_t>(size_t size)> onWrite;
  std::string written;  // every byte taken, across documents
  std::vector<std::string> calls;
};

}  // namespace tw::test
