// What a network printer sends back to a status question: any bytes must give a status from
// the fixed vocabulary, or be refused as unreadable, and never crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/printing/printer_status.h"

namespace {

void check(const tw::PrinterStatus& s) {
  static const std::set<std::string> states = {"ready", "busy", "stopped"};
  static const std::set<std::string> reasons = {"paper-out",   "ribbon-out", "head-open", "paused",
                                                "buffer-full", "too-hot",    "error"};
  if (!states.count(s.State) || s.Jobs < 0) std::abort();
  if ((s.State == "stopped") == s.Reasons.empty()) std::abort();
  for (const std::string& r : s.Reasons) {
    if (!reasons.count(r)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view answer(reinterpret_cast<const char*>(data), size);
  tw::PrinterStatus zpl;
  if (tw::readZplHostStatus(answer, zpl)) check(zpl);
  (void)tw::statusAnswerWhole(tw::StatusLanguage::Zpl, answer);
  if (size > 0) {
    tw::PrinterStatus tspl;
    tw::readTsplStatus(data[0], tspl);
    check(tspl);
  }
  return 0;
}
