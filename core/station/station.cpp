/*
 * Runs phone printing as a loop of turns. Each turn copies the station settings under the settings
 * lock. When the station is switched on, paired and given a printer, the turn runs one cycle: it
 * says hello to the relay when due, pulls jobs, prints each one and reports it done. The outcome
 * goes into the shared station status, and the turn's result picks the wait before the next turn.
 * lastHello_ and helloKey_ carry the hello timing from one turn to the next.
 */
#include "core/station/station.h"

#include <algorithm>
#include <optional>

#include "core/base/text.h"
#include "core/base/wake_signal.h"
#include "core/log/activity_log.h"
#include "core/printing/base64.h"
#include "core/printing/print_job.h"
#include "core/settings/settings.h"
#include "core/station/relay_queue.h"

namespace tw {

namespace {

class RealStationClock final : public StationClock {
 public:
  std::chrono::steady_clock::time_point steadyNow() override {
    return std::chrono::steady_clock::now();
  }
  WallTime wallNow() override { return std::chrono::system_clock::now(); }
};

}  // namespace

StationClock& realStationClock() {
  static RealStationClock clock;
  return clock;
}

// For example, 40 copies of 'k' pass; 31 characters, or any space or dot, fail.
bool validPairingCode(const std::string& code) {
  if (code.size() < 32 || code.size() > 96) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

Station::Station(const PrintServices& printing, ActivityLog& log, WakeSignal& wake,
                 HttpClient& relay, StationClock& clock)
    : printing_(printing), log_(log), wake_(wake), relay_(relay), clock_(clock) {}

void Station::stationLoop() {
  for (;;) {
    std::chrono::seconds wait = kErrorWait;
    // If turn throws, wait stays at kErrorWait.
    try {
      wait = turn();
    } catch (...) {
      // Out of memory in this turn (a huge reply, most likely): the next one tries again.
    }
    // The loop ends only when the wake signal reports Stopped; an ordinary wake just ends the wait
    // early.
    if (wake_.waitFor(wait) == WakeSignal::Woken::Stopped) return;
  }
}

std::chrono::seconds Station::turn() {
  std::string token, printer, server;
  bool on;
  {
    // The copies are taken and the lock released before any network call, so the lock never spans
    // relay traffic.
    CfgLock held = printing_.settings.lock();
    const Config& cfg = printing_.settings.config(held);
    token = cfg.StationToken;
    printer = cfg.StationPrinter;
    server = cfg.Server;
    on = cfg.StationOn;
  }
  if (!on || token.empty() || printer.empty()) {
    lastHello_.reset();  // becoming active again starts with a hello
    return kIdleWait;
  }
  Error error = stationCycle(token, printer, server);
  std::string previous;
  {
    CfgLock held = printing_.settings.lock();
    // Written on every active turn, so a good cycle clears the previous error text.
    StationStatus& status = printing_.settings.status(held);
    previous = status.lastErr;
    status.lastErr = error.text();
  }
  if (!error) return kActiveWait;
  // The text is compared with the previous one, so a failure repeated over many turns logs one
  // line until the error changes or a good cycle clears it.
  if (error.text() != previous) log_.Logf("Phone printing: %v", error);
  return kErrorWait;
}

Error Station::stationCycle(const std::string& token, const std::string& printer,
                            const std::string& server) {
  // Changing the pairing code or the printer changes the key and forces a new hello.
  std::string key = token + "|" + printer;
  // Recent means at most kHelloEvery since the last successful hello: exactly 25 s still counts,
  // while 25 s and 1 ms does not.
  bool helloRecent =
      lastHello_ && clock_.steadyNow() - *lastHello_ <= kHelloEvery && key == helloKey_;
  if (!helloRecent) {
    if (Error e = queueCall(relay_, server, token, "hello", helloBody(printer))) return e;
    // Set only after a successful hello, so a failed hello is retried on the next turn.
    lastHello_ = clock_.steadyNow();
    helloKey_ = key;
  }
  PullReply reply;
  // A failed pull returns before lastSeen is updated.
  if (Error e = queueCall(relay_, server, token, "pull", "{}", &reply)) return e;
  {
    CfgLock held = printing_.settings.lock();
    printing_.settings.status(held).lastSeen = clock_.wallNow();
  }
  for (const PhoneJob& job : reply.Jobs) {
    Error error;
    // Only a copy is decoded, to check the text; the job itself carries the base64 text as it
    // came.
    std::string check = job.Prn;
    if (std::optional<size_t> bad = decodeBase64InPlace(check)) {
      error = Error("illegal base64 data at input byte " + std::to_string(*bad));
    } else {
      // A phone job always prints as raw bytes, one copy, on the chosen printer.
      error = printJob(printing_, Job{.Printer = printer,
                                      .Type = "raw",
                                      .Data = {job.Prn},
                                      .Copies = 1,
                                      .Title = job.Title});
    }
    // A job's failure is logged and reported but does not fail the cycle, and a failed done call
    // is ignored.
    if (error) {
      log_.Logf("Phone job failed: %s: %v", quotable(job.Title), error);
    } else {
      log_.Logf("Printed phone job %s on %s", quotable(job.Title), quotable(printer));
    }
    (void)queueCall(relay_, server, token, "done", doneBody(job.ID, error));
  }
  return ok();
}

}  // namespace tw
