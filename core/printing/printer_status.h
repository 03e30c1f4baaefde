#pragma once

// What a printer says about itself, for "why doesn't it print?": read back from a network
// printer in its own language, or from the spooler for an installed one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

class Settings;
class Spooler;
struct QueueCondition;

struct PrinterStatus {
  std::string Printer;
  std::string Kind;   // "network" or "installed"
  std::string State;  // "ready", "busy", "stopped", "offline" or "unknown"
  // Why it is stopped, from "paper-out", "ribbon-out", "head-open", "paused", "buffer-full",
  // "too-hot" and "error", in that order.
  std::vector<std::string> Reasons;
  int64_t Jobs = 0;    // jobs waiting; 0 when it cannot tell
  std::string Detail;  // a short text for people: plain words, or the system's own message
};

// The printer languages a network printer can be asked in.
enum class StatusLanguage { Zpl, Tspl };
// "zpl" (also when empty) or "tspl"; none for anything else.
std::optional<StatusLanguage> statusLanguage(std::string_view text);

// What to send to ask, and whether the bytes that came back are the whole answer.
std::string_view statusQuestion(StatusLanguage language);
bool statusAnswerWhole(StatusLanguage language, std::string_view bytes);

// Readers of the answers; each fills State, Reasons, Jobs and Detail. A ZPL host status that
// cannot be read leaves `status` as it was and gives false.
bool readZplHostStatus(std::string_view answer, PrinterStatus& status);
void readTsplStatus(unsigned char answer, PrinterStatus& status);
void readQueueCondition(const QueueCondition& condition, PrinterStatus& status);

// The status of the printer of that name, looked up as printing does: network printers
// first (asked in `language`), then installed ones; none when neither has the name.
std::optional<PrinterStatus> printerStatus(Spooler& spooler, Settings& settings,
                                           const std::string& name, StatusLanguage language);

std::string encodeStatus(const PrinterStatus& status);

}  // namespace tw
