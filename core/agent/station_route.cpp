/*
 * Handles the station settings request. handleStation decodes a JSON body whose members are all
 * optional, then checks and applies them under one settings lock and saves the config. After the
 * lock is released it wakes the station loop, logs the new state and replies with the status
 * record.
 */
#include "core/agent/station_route.h"

#include <optional>

#include "core/agent/agent.h"
#include "core/agent/read_body.h"
#include "core/agent/reply.h"
#include "core/agent/status.h"
#include "core/base/text.h"
#include "core/station/station.h"

namespace tw {

namespace {

// Every member is optional, so a member left out of the body keeps its current setting.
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

void handleStation(Agent& agent, const Request& req, Response& res) {
  StationRequest body;
  // A body that fails to parse, or has a member of the wrong type, is refused before the lock is
  // taken or anything changes.
  if (Error e = readBody(req, body)) return fail(res, 400, e);
  bool on;
  std::string printer;
  {
    CfgLock held = agent.settings.lock();
    // An empty token skips the check and clears the pairing. The check runs before any field is
    // written, so a bad code leaves every setting as it was.
    if (body.Token && !body.Token->empty() && !validPairingCode(*body.Token)) {
      return fail(res, 400, "bad pairing code");
    }
    Config& cfg = agent.settings.config(held);
    if (body.Token) cfg.StationToken = *body.Token;
    if (body.Printer) cfg.StationPrinter = *body.Printer;
    if (body.On) cfg.StationOn = *body.On;
    agent.settings.saveConfig(held);
    // The values are copied out so the log call after the block runs without the lock.
    on = cfg.StationOn;
    printer = cfg.StationPrinter;
  }
  // The loop is woken after the save, even when nothing changed.
  agent.stationWake.kick();
  if (on) {
    agent.log.Logf("Phone printing %s%s", "on, printing on ", quotable(printer));
  } else {
    agent.log.Logf("Phone printing %s%s", "off", "");
  }
  writeJSON(res, 200, info(agent));
}

}  // namespace tw
