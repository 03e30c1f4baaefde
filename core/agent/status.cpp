#include "core/agent/status.h"

#include "core/agent/agent.h"
#include "core/base/identity.h"
#include "core/json/writer.h"
#include "platform/sha256.h"
#include "platform/system.h"

namespace tw {

std::string stationID(std::string_view pairingCode) {
  if (pairingCode.empty()) return "";
  static const char kHex[] = "0123456789abcdef";
  Sha256Digest digest = sha256("tw-agent:" + std::string(pairingCode));
  std::string id;
  for (int i = 0; i < 6; ++i) {
    id += kHex[digest[i] >> 4];
    id += kHex[digest[i] & 0xF];
  }
  return id;
}

std::string info(Agent& agent) {
  // What the answer needs from the settings is copied out first: every status request takes
  // this lock, and the file check and the writing below need not hold up the others.
  std::string token, printer, lastErr, lastSeen = "0001-01-01T00:00:00Z";
  bool on = false;
  {
    CfgLock held = agent.settings.lock();
    const Config& cfg = agent.settings.config(held);
    const StationStatus& status = agent.settings.status(held);
    token = cfg.StationToken;
    printer = cfg.StationPrinter;
    on = cfg.StationOn;
    lastErr = status.lastErr;
    if (status.lastSeen) lastSeen = rfc3339(toLocal(*status.lastSeen));
  }
  json::Writer w;
  w.beginObject()
      .member("autoStart", agent.system.autoStartOn())
      .member("autoStartSupported", true)
      .member("host", agent.hostMode)
      .member("name", AgentName)
      .member("os", agent.system.osName())
      .member("port", AgentPort)
      .key("station")
      .beginObject()
      .member("error", lastErr)
      .member("id", stationID(token))
      .member("lastSeen", lastSeen)
      .member("on", on)
      .member("paired", !token.empty())
      .member("printer", printer)
      .endObject()
      .member("version", AgentVersion)
      .endObject();
  return w.take();
}

}  // namespace tw
