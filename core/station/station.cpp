#include "core/station/station.h"

#include <optional>
#include <regex>

#include "core/agent/agent.h"
#include "core/agent/read_body.h"
#include "core/agent/reply.h"
#include "core/agent/status.h"
#include "core/printing/base64.h"
#include "core/printing/print_job.h"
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

struct StationRequest {
  std::optional<std::string> Token;
  std::optional<std::string> Printer;
  std::optional<bool> On;
};

}  // namespace

}  // namespace tw

namespace tw::json {
template <>
struct Describe<StationRequest> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&StationRequest::Token>("token"),
                                         member<&StationRequest::Printer>("printer"),
                                         member<&StationRequest::On>("on")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
}  // namespace tw::json

namespace tw {

StationClock& realStationClock() {
  static RealStationClock clock;
  return clock;
}

bool validPairingCode(const std::string& code) {
  static const std::regex pattern("^[A-Za-z0-9_-]{32,96}$");
  return std::regex_match(code, pattern);
}

Station::Station(Agent& agent, HttpClient& relay, StationClock& clock)
    : agent_(agent), relay_(relay), clock_(clock) {}

void Station::stationLoop() {
  for (;;) {
    std::chrono::seconds wait = turn();
    if (agent_.stationWake.waitFor(wait) == WakeSignal::Woken::Stopped) return;
  }
}

std::chrono::seconds Station::turn() {
  std::string token, printer, server;
  bool on;
  {
    CfgLock held = agent_.settings.lock();
    const Config& cfg = agent_.settings.config(held);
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
    CfgLock held = agent_.settings.lock();
    StationStatus& status = agent_.settings.status(held);
    previous = status.lastErr;
    status.lastErr = error.text();
  }
  if (!error) return kActiveWait;
  if (error.text() != previous) agent_.log.Logf("Phone printing: %v", error);
  return kErrorWait;
}

Error Station::stationCycle(const std::string& token, const std::string& printer,
                            const std::string& server) {
  std::string key = token + "|" + printer;
  bool helloRecent =
      lastHello_ && clock_.steadyNow() - *lastHello_ <= kHelloEvery && key == helloKey_;
  if (!helloRecent) {
    if (Error e = queueCall(relay_, server, token, "hello", helloBody(printer))) return e;
    lastHello_ = clock_.steadyNow();
    helloKey_ = key;
  }
  PullReply reply;
  if (Error e = queueCall(relay_, server, token, "pull", "{}", &reply)) return e;
  {
    CfgLock held = agent_.settings.lock();
    agent_.settings.status(held).lastSeen = clock_.wallNow();
  }
  for (const PhoneJob& job : reply.Jobs) {
    Error error;
    std::string check = job.Prn;
    if (std::optional<size_t> bad = decodeBase64InPlace(check)) {
      error = Error("illegal base64 data at input byte " + std::to_string(*bad));
    } else {
      // A phone job always prints as raw bytes, one copy, on the chosen printer.
      error = printJob(agent_, Job{.Printer = printer,
                                   .Type = "raw",
                                   .Data = {job.Prn},
                                   .Copies = 1,
                                   .Title = job.Title});
    }
    if (error) {
      agent_.log.Logf("Phone job failed: %s: %v", job.Title, error);
    } else {
      agent_.log.Logf("Printed phone job %s on %s", job.Title, printer);
    }
    (void)queueCall(relay_, server, token, "done", doneBody(job.ID, error));
  }
  return ok();
}

void handleStation(Agent& agent, const Request& req, Response& res) {
  StationRequest body;
  if (Error e = readBody(req, body)) return fail(res, 400, e);
  bool on;
  std::string printer;
  {
    CfgLock held = agent.settings.lock();
    if (body.Token && !body.Token->empty() && !validPairingCode(*body.Token)) {
      return fail(res, 400, "bad pairing code");
    }
    Config& cfg = agent.settings.config(held);
    if (body.Token) cfg.StationToken = *body.Token;
    if (body.Printer) cfg.StationPrinter = *body.Printer;
    if (body.On) cfg.StationOn = *body.On;
    agent.settings.saveConfig(held);
    on = cfg.StationOn;
    printer = cfg.StationPrinter;
  }
  agent.stationWake.kick();
  if (on) {
    agent.log.Logf("Phone printing %s%s", "on, printing on ", printer);
  } else {
    agent.log.Logf("Phone printing %s%s", "off", "");
  }
  writeJSON(res, 200, info(agent));
}

}  // namespace tw
