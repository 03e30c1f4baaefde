/*
 * Works out why a printer does or does not print. A saved network printer is sent a status
 * question over TCP in ZPL or TSPL, and its answer is parsed. An installed printer's queue
 * condition comes from the spooler. Each reader fills a Findings record, and settle turns it into
 * State, Reasons and Detail with a fixed priority: any reason means stopped, then offline, then
 * busy, then ready.
 */
#include "core/printing/printer_status.h"

#include <array>
#include <bitset>
#include <charconv>
#include <chrono>

#include "core/base/format.h"
#include "core/base/text.h"
#include "core/json/writer.h"
#include "core/printing/network_printers.h"
#include "core/printing/tcp_send.h"
#include "platform/spooler.h"

namespace tw {

namespace {

// How long a network printer has to answer once asked. Printers answer status queries at
// once, even in the middle of a job.
constexpr auto kAnswerLimit = std::chrono::seconds(3);

// This order is the order of Reasons and of the Detail words, and both name arrays are indexed by
// it, so an entry added here needs one in each, with kReasonCount kept last.
enum Reason { PaperOut, RibbonOut, HeadOpen, Paused, BufferFull, TooHot, Fault, kReasonCount };
constexpr std::array<const char*, kReasonCount> kReasonNames = {
    "paper-out", "ribbon-out", "head-open", "paused", "buffer-full", "too-hot", "error"};
constexpr std::array<const char*, kReasonCount> kReasonWords = {
    "Out of labels", "Out of ribbon", "Head open", "Paused", "Buffer full", "Too hot", "Error"};

// What a reader made out, before it becomes a status.
struct Findings {
  std::bitset<kReasonCount> reasons;
  std::string faultWords;  // what "error" stands for, when the printer said
  bool busy = false;
  bool offline = false;
  int64_t jobs = 0;
  int64_t labelsToGo = 0;
};

// Paper-out plus head-open give "stopped", Reasons {"paper-out", "head-open"} and Detail "Out of
// labels · Head open"; with no reason, not offline, 2 jobs and 5 labels to go, it is "busy" with
// "2 jobs waiting · 5 labels to go". Jobs is copied in every state.
void settle(const Findings& f, PrinterStatus& status) {
  status.Reasons.clear();
  status.Jobs = f.jobs;
  std::string words;
  for (int r = 0; r < kReasonCount; ++r) {
    if (!f.reasons[r]) continue;
    status.Reasons.push_back(kReasonNames[r]);
    if (!words.empty()) words += " \u00b7 ";
    // A fault shows the printer's own words, such as "Paper jam", when a reader found some.
    words += r == Fault && !f.faultWords.empty() ? f.faultWords : kReasonWords[r];
  }
  if (!status.Reasons.empty()) {
    status.State = "stopped";
    status.Detail = words;
  } else if (f.offline) {
    status.State = "offline";
    status.Detail = "Offline";
  } else if (f.busy || f.jobs > 0) {
    status.State = "busy";
    status.Detail = f.jobs > 0 ? Sprintf("%d job%s waiting", f.jobs, f.jobs == 1 ? "" : "s")
                               : std::string("Printing");
    if (f.labelsToGo > 0) status.Detail += Sprintf(" \u00b7 %d labels to go", f.labelsToGo);
  } else {
    status.State = "ready";
    status.Detail = "Ready";
  }
}

// The comma-separated fields of each <STX>…<ETX> string of a ZPL answer.
std::vector<std::vector<std::string_view>> zplStrings(std::string_view answer) {
  std::vector<std::vector<std::string_view>> strings;
  for (;;) {
    // Text before an STX is skipped, and a string missing its ETX ends the scan, so a cut answer
    // yields only its complete strings.
    size_t start = answer.find('\x02');
    if (start == std::string_view::npos) break;
    size_t end = answer.find('\x03', start + 1);
    if (end == std::string_view::npos) break;
    std::string_view text = answer.substr(start + 1, end - start - 1);
    std::vector<std::string_view>& fields = strings.emplace_back();
    // Every comma splits and empty fields are kept: "1,,2" gives three fields, and an empty string
    // gives one empty field.
    for (;;) {
      size_t comma = text.find(',');
      fields.push_back(text.substr(0, comma));
      if (comma == std::string_view::npos) break;
      text.remove_prefix(comma + 1);
    }
    answer.remove_prefix(end + 1);
  }
  return strings;
}

// Spaces around the digits are allowed and nothing else: " 12 " gives 12, while "", "1x" and "-1"
// are refused.
bool number(std::string_view field, int64_t& value) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  return error == std::errc() && end == field.data() + field.size() && value >= 0;
}

// Installed printers: IPP's state-reason keywords (without their -error/-warning/-report
// suffix) that say why a printer does not print.
struct KeywordReason {
  std::string_view keyword;
  Reason reason;
  const char* words;  // for "error": what it is
};
constexpr KeywordReason kKeywordReasons[] = {
    {"media-empty", PaperOut, nullptr},          {"media-needed", PaperOut, nullptr},
    {"marker-supply-empty", RibbonOut, nullptr}, {"toner-empty", RibbonOut, nullptr},
    {"cover-open", HeadOpen, nullptr},           {"door-open", HeadOpen, nullptr},
    {"interlock-open", HeadOpen, nullptr},       {"paused", Paused, nullptr},
    {"moving-to-paused", Paused, nullptr},       {"spool-area-full", BufferFull, nullptr},
    {"media-jam", Fault, "Paper jam"},           {"other", Fault, nullptr},
};

bool strip(std::string_view& keyword, std::string_view suffix) {
  if (!keyword.ends_with(suffix)) return false;
  keyword.remove_suffix(suffix.size());
  return true;
}

// The limit is shown in whole seconds, "within 3 s"; for ZPL the reasons a printer may stay silent
// are added.
std::string noAnswer(const std::string& name, StatusLanguage language) {
  std::string text = Sprintf("%s did not answer within %d s", quotable(name),
                             std::chrono::seconds(kAnswerLimit).count());
  if (language == StatusLanguage::Zpl) {
    text += ". Zebra printers stay silent while out of labels or ribbon, or with the head open";
  }
  return text;
}

}  // namespace

std::optional<StatusLanguage> statusLanguage(std::string_view text) {
  // No choice at all means ZPL.
  if (text.empty() || text == "zpl") return StatusLanguage::Zpl;
  if (text == "tspl") return StatusLanguage::Tspl;
  return std::nullopt;
}

std::string_view statusQuestion(StatusLanguage language) {
  // Both are immediate commands: answered at once, even mid-job, and never printed.
  return language == StatusLanguage::Zpl ? "~HS" : "\x1b!?";
}

bool statusAnswerWhole(StatusLanguage language, std::string_view bytes) {
  // A TSPL answer is read as a single byte, so any byte completes it; a ZPL host status is three
  // STX…ETX strings, so it needs three ETX bytes.
  if (language == StatusLanguage::Tspl) return !bytes.empty();
  size_t ends = 0;
  for (char c : bytes) ends += c == '\x03';
  return ends >= 3;
}

bool readZplHostStatus(std::string_view answer, PrinterStatus& status) {
  // String 1: aaa,b,c,dddd,eee,f,g,h,iii,j,k,l and string 2: mmm,n,o,p,q,r,s,t,uuuuuuuu,v,www
  // (the third, with the password, is not needed).
  std::vector<std::vector<std::string_view>> strings = zplStrings(answer);
  // The highest indices read are 11 in the first string and 8 in the second, hence at least 12 and
  // 9 fields; too few fields, or a read field that is not a non-negative number, leaves status
  // untouched.
  if (strings.size() < 2 || strings[0].size() < 12 || strings[1].size() < 9) return false;
  const std::vector<std::string_view>& one = strings[0];
  const std::vector<std::string_view>& two = strings[1];
  int64_t paperOut, paused, formats, bufferFull, partial, overheated, headUp, ribbonOut, toGo;
  // Indices follow the letters above: b paper out, c paused, e formats waiting, f buffer full, h
  // partial format, l too hot, and in string 2 o head up, p ribbon out, u labels to go.
  if (!number(one[1], paperOut) || !number(one[2], paused) || !number(one[4], formats) ||
      !number(one[5], bufferFull) || !number(one[7], partial) || !number(one[11], overheated) ||
      !number(two[2], headUp) || !number(two[3], ribbonOut) || !number(two[8], toGo)) {
    return false;
  }
  Findings f;
  f.reasons[PaperOut] = paperOut == 1;
  f.reasons[RibbonOut] = ribbonOut == 1;
  f.reasons[HeadOpen] = headUp == 1;
  f.reasons[Paused] = paused == 1;
  f.reasons[BufferFull] = bufferFull == 1;
  f.reasons[TooHot] = overheated == 1;
  f.jobs = formats;
  f.labelsToGo = toGo;
  // Only the value 1 sets a flag; labels still to go also mean busy, even with no formats waiting.
  f.busy = partial == 1 || toGo > 0;
  settle(f, status);
  return true;
}

void readTsplStatus(unsigned char answer, PrinterStatus& status) {
  // One bit each: head open, paper jam, out of paper, out of ribbon, pause, printing, cover
  // open, temperature out of range.
  Findings f;
  // Head open and cover open both report as head-open; the fault text is always set but shows only
  // when the jam bit sets Fault.
  f.reasons[HeadOpen] = (answer & 0x01) || (answer & 0x40);
  f.reasons[Fault] = answer & 0x02;
  f.faultWords = "Paper jam";
  f.reasons[PaperOut] = answer & 0x04;
  f.reasons[RibbonOut] = answer & 0x08;
  f.reasons[Paused] = answer & 0x10;
  f.busy = answer & 0x20;
  f.reasons[TooHot] = answer & 0x80;
  settle(f, status);
}

void readQueueCondition(const QueueCondition& condition, PrinterStatus& status) {
  Findings f;
  // "media-empty-error" sets paper-out, "media-empty-warning" is skipped, an unlisted "foo-error"
  // sets the generic error, and an unlisted bare keyword is ignored.
  for (std::string_view keyword : condition.reasons) {
    // "-error" is stripped first; a keyword that had "-warning" or "-report" is minor and skipped,
    // unless it is offline or shutdown.
    bool error = strip(keyword, "-error");
    bool minor = !error && (strip(keyword, "-warning") || strip(keyword, "-report"));
    if (keyword == "offline" || keyword == "shutdown") {
      f.offline = true;  // also as a report: the printer cannot be reached
      continue;
    }
    if (minor) continue;
    bool known = false;
    for (const KeywordReason& k : kKeywordReasons) {
      if (k.keyword != keyword) continue;
      known = true;
      f.reasons[k.reason] = true;
      // When several keywords carry words, the first one keeps its text.
      if (k.words && f.faultWords.empty()) f.faultWords = k.words;
    }
    if (!known && error) f.reasons[Fault] = true;  // an error this list has no name for
  }
  // A stopped queue that gives no reason was stopped by someone.
  if (condition.state == QueueCondition::State::Stopped && f.reasons.none()) {
    // Offline sets no reason, so a stopped queue that is only offline also lands here and reads as
    // stopped and paused rather than offline.
    f.reasons[Paused] = true;
  }
  f.busy = condition.state == QueueCondition::State::Printing;
  f.jobs = condition.jobs;
  settle(f, status);
  // The system's message explains a stop; while jobs go through it is only progress
  // ("Connected to printer."), and the count of waiting jobs says more.
  bool explains = status.State == "stopped" || status.State == "offline";
  // Only in those states does the system's message replace the worded Detail.
  if (explains && !condition.message.empty()) status.Detail = condition.message;
}

std::optional<PrinterStatus> printerStatus(Spooler& spooler, Settings& settings,
                                           const std::string& name, StatusLanguage language) {
  PrinterStatus status;
  status.Printer = name;
  // Network printers are looked up first, as printJob does.
  if (std::optional<NetPrinter> net = findNet(settings, name)) {
    status.Kind = "network";
    PrinterReply reply = askTCP(
        net->Name, net->Host, net->Port, statusQuestion(language),
        [language](std::string_view bytes) { return statusAnswerWhole(language, bytes); },
        kAnswerLimit);
    switch (reply.outcome) {
      case PrinterReply::Outcome::Unreachable:
        status.State = "offline";
        status.Detail = reply.unreachable.text();
        break;
      case PrinterReply::Outcome::Silent:
        status.State = "unknown";
        status.Detail = noAnswer(name, language);
        break;
      case PrinterReply::Outcome::Answered:
        if (language == StatusLanguage::Tspl) {
          // Only the first byte is read as the status bits.
          readTsplStatus(static_cast<unsigned char>(reply.bytes[0]), status);
        } else if (!readZplHostStatus(reply.bytes, status)) {
          // Reasons and Jobs keep their defaults, empty and 0, since the failed reader changed
          // nothing.
          status.State = "unknown";
          status.Detail = Sprintf("%s gave an answer that could not be read. Is it set to ZPL?",
                                  quotable(name));
        }
        break;
    }
    return status;
  }
  status.Kind = "installed";
  // A spooler failure still gives a status, "unknown" with the error text, while a name the
  // spooler does not know gives none, so callers can tell the two apart.
  Result<std::optional<QueueCondition>> condition = spooler.queueCondition(name);
  if (condition.failed()) {
    status.State = "unknown";
    status.Detail = condition.error().text();
    return status;
  }
  if (!condition.value()) return std::nullopt;
  readQueueCondition(*condition.value(), status);
  return status;
}

// Reasons and jobs are always written, an empty array and 0 included.
std::string encodeStatus(const PrinterStatus& status) {
  json::Writer w;
  w.beginObject()
      .member("printer", status.Printer)
      .member("kind", status.Kind)
      .member("state", status.State)
      .key("reasons")
      .beginArray();
  for (const std::string& reason : status.Reasons) w.string(reason);
  w.endArray().member("jobs", status.Jobs).member("detail", status.Detail).endObject();
  return w.take();
}

}  // namespace tw
