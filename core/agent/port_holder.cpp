#include "core/agent/port_holder.h"

#include <optional>
#include <string>

#include "core/agent/server.h"
#include "core/base/identity.h"
#include "core/json/decoder.h"

namespace tw {

namespace {

struct InfoName {
  std::string Name;
};

}  // namespace

}  // namespace tw

namespace tw::json {
template <>
struct Describe<InfoName> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&InfoName::Name>("name")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
}  // namespace tw::json

namespace tw {

PortHolder askPortHolder(uint16_t port, std::chrono::milliseconds limit) {
  std::optional<LoopbackReply> reply = getFromLoopback(port, "/v1/info", limit);
  if (!reply) return PortHolder::NoAnswer;
  InfoName info;
  bool wellFormed = false;
  (void)json::decode(reply->body, info, &wellFormed);
  return reply->status == 200 && wellFormed && info.Name == AgentName ? PortHolder::Agent
                                                                      : PortHolder::OtherProgram;
}

}  // namespace tw
