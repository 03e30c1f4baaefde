/*
 * Answers the spooler interface from public fields a test fills in. `printers` is both the list
 * returned and the set of names that can be opened or queried, and the error strings and `onWrite`
 * decide failures. Each call except defaultPrinter is logged into `calls` under `mutex`, and
 * takeCalls hands the log over and empties it.
 */
#include "tests/support/fake_spooler.h"

namespace tw::test {

Result<std::vector<SpooledPrinter>> FakeSpooler::listPrinters() {
  std::lock_guard lock(mutex);
  calls.push_back("list");
  if (!listError.empty()) return Error(listError);
  return printers;
}

std::string FakeSpooler::defaultPrinter() {
  std::lock_guard lock(mutex);
  return defaultName;
}

Result<std::optional<QueueCondition>> FakeSpooler::queueCondition(const std::string& name) {
  std::lock_guard lock(mutex);
  calls.push_back("condition " + name);
  // The error check comes first, so a set conditionError fails even for an unlisted name.
  if (!conditionError.empty()) return Error(conditionError);
  for (const SpooledPrinter& p : printers) {
    if (p.name != name) continue;
    auto known = conditions.find(name);
    // A listed printer with no entry in `conditions` reports a default QueueCondition; an unlisted
    // one gets an empty optional rather than an error.
    return std::optional<QueueCondition>(known == conditions.end() ? QueueCondition{}
                                                                   : known->second);
  }
  return std::optional<QueueCondition>();
}

Result<Spooler::Handle> FakeSpooler::openPrinter(const std::string& name) {
  std::lock_guard lock(mutex);
  calls.push_back("open " + name);
  for (const SpooledPrinter& p : printers) {
    // Every listed name opens with the same handle.
    if (p.name == name) return Handle{7};
  }
  return Error("The printer name is invalid.");
}

void FakeSpooler::closePrinter(Handle) {
  std::lock_guard lock(mutex);
  calls.push_back("close");
}

Error FakeSpooler::startDoc(Handle, const std::string& title) {
  std::lock_guard lock(mutex);
  calls.push_back("startDoc " + title);
  return startDocError.empty() ? ok() : Error(startDocError);
}

void FakeSpooler::startPage(Handle) {
  std::lock_guard lock(mutex);
  calls.push_back("startPage");
}

Result<size_t> FakeSpooler::write(Handle, const char* data, size_t size) {
  std::lock_guard lock(mutex);
  // The log shows the size asked for, not the size taken. With onWrite returning 512 for a write
  // of 1024, the log says "write 1024" while only the first 512 bytes join `written`.
  calls.push_back("write " + std::to_string(size));
  Result<size_t> taken = onWrite ? onWrite(size) : Result<size_t>(size);
  if (!taken.failed()) written.append(data, taken.value());
  return taken;
}

void FakeSpooler::endPage(Handle) {
  std::lock_guard lock(mutex);
  calls.push_back("endPage");
}

void FakeSpooler::endDoc(Handle) {
  std::lock_guard lock(mutex);
  calls.push_back("endDoc");
}

std::vector<std::string> FakeSpooler::takeCalls() {
  std::lock_guard lock(mutex);
  return std::exchange(calls, {});
}

}  // namespace tw::test
