#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/base/error.h"
#include "core/printing/print_job.h"

namespace tw {

class ActivityLog;
class HttpClient;
class WakeSignal;

// The clocks the station reads: one that never jumps, for the hello's timing, and the
// wall clock for "last seen". Tests drive their own.
class StationClock {
 public:
  virtual ~StationClock() = default;
  virtual std::chrono::steady_clock::time_point steadyNow() = 0;
  virtual WallTime wallNow() = 0;
};
StationClock& realStationClock();

// Phone printing: while switched on, paired and with a printer, polls the relay queue,
// prints each phone job raw on the chosen printer and reports the outcome back.
class Station {
 public:
  static constexpr std::chrono::seconds kActiveWait{4}, kErrorWait{10}, kIdleWait{30};
  static constexpr std::chrono::seconds kHelloEvery{25};

  // The station reads its settings and prints through `printing`, logs to `log`, and
  // waits on `wake` between turns.
  Station(const PrintServices& printing, ActivityLog& log, WakeSignal& wake, HttpClient& relay,
          StationClock& clock);

  // Runs turns until the wake signal is stopped; each turn is followed by its wait,
  // which a wake cuts short.
  void stationLoop();
  // One turn: reads the settings, runs a cycle when active, records its outcome; gives the
  // wait before the next turn.
  std::chrono::seconds turn();

 private:
  Error stationCycle(const std::string& token, const std::string& printer,
                     const std::string& server);

  PrintServices printing_;
  ActivityLog& log_;
  WakeSignal& wake_;
  HttpClient& relay_;
  StationClock& clock_;
  std::optional<std::chrono::steady_clock::time_point> lastHello_;
  std::string helloKey_;
};

// A pairing code is 32 to 96 ASCII letters, digits, "_" and "-".
bool validPairingCode(const std::string& code);

}  // namespace tw
