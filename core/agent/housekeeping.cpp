/*
 * Serves the agent's housekeeping routes: info, the activity log as a JSON array of lines, the
 * sign-in start switch, opening a link through the system, and a factory reset. Request bodies
 * decode into small structs described to the JSON decoder under the names "on" and "url".
 */
#include "core/agent/housekeeping.h"

#include "core/agent/agent.h"
#include "core/agent/read_body.h"
#include "core/agent/reply.h"
#include "core/agent/status.h"
#include "core/base/identity.h"
#include "core/json/writer.h"
#include "platform/system.h"

namespace tw {

namespace {

struct AutoStartRequest {
  bool On = false;
};
struct OpenRequest {
  std::string URL;
};

}  // namespace

namespace json {
template <>
struct Describe<AutoStartRequest> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&AutoStartRequest::On>("on")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
template <>
struct Describe<OpenRequest> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&OpenRequest::URL>("url")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
}  // namespace json

bool openableLink(std::string_view link) {
  // Anything over 4000 bytes is refused before the prefixes are checked.
  if (link.size() > 4000) return false;
  for (std::string_view prefix : {"https://", "http://", "mailto:", "tel:"}) {
    if (link.starts_with(prefix)) return true;
  }
  return false;
}

void handleInfo(Agent& agent, const Request&, Response& res) {
  writeJSON(res, 200, info(agent));
}

void handleLog(Agent& agent, const Request&, Response& res) {
  json::Writer w;
  w.beginArray();
  // Each activity-log line becomes one JSON string, in the order lines() gives them.
  for (const std::string& line : agent.log.lines()) w.string(line);
  w.endArray();
  writeJSON(res, 200, w.take());
}

void handleAutoStart(Agent& agent, const Request& req, Response& res) {
  AutoStartRequest body;
  // A body that fails to decode gets 400. A failure from setAutoStart gets 500 with its error.
  if (Error e = readBody(req, body)) return fail(res, 400, e);
  if (Error e = agent.system.setAutoStart(body.On)) return fail(res, 500, e);
  // The reply carries the fresh info, so the caller sees the new setting.
  writeJSON(res, 200, info(agent));
}

void handleOpen(Agent& agent, const Request& req, Response& res) {
  OpenRequest body;
  // A decode failure and a disallowed link share the same 400 message.
  if (readBody(req, body) || !openableLink(body.URL)) {
    return fail(res, 400, "only web, mail and phone links can be opened");
  }
  agent.system.openURL(body.URL);
  writeOK(res);
}

void handleReset(Agent& agent, const Request& req, Response& res) {
  // Only the agent's own page (or a local program, which sends no Origin) may reset.
  std::string_view origin = req.header("Origin");
  std::string port = std::to_string(AgentPort);
  if (!origin.empty() && origin != "http://127.0.0.1:" + port &&
      origin != "http://localhost:" + port) {
    return fail(res, 403, "reset the agent from its own page");
  }
  // The settings are reset before the log line and the reply, so the returned info already shows
  // the reset.
  agent.settings.resetConfig();
  agent.log.Logf("Agent reset to factory settings: network printers and phone pairing removed");
  writeJSON(res, 200, info(agent));
}

}  // namespace tw
