/*
 * Builds and sends relay queue requests and turns their replies into errors or decoded pull
 * replies. queueCall posts to server + "/api/queue/" + op with the station's headers, and
 * helloBody and doneBody build the bodies. The Describe specialisations tell the JSON decoder
 * which members PhoneJob, PullReply and the error reply carry.
 */
#include "core/station/relay_queue.h"

#include "core/base/format.h"
#include "core/base/identity.h"
#include "core/base/text.h"
#include "core/json/writer.h"
#include "platform/http_client.h"

namespace tw {

namespace {

// The body of a non-200 reply, read only for its error text.
struct ErrorReply {
  std::string Error;
};

bool hasWebScheme(std::string_view address) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (address.size() >= scheme.size() &&
        equalFoldAscii(address.substr(0, scheme.size()), scheme)) {
      return true;
    }
  }
  return false;
}

}  // namespace

}  // namespace tw

namespace tw::json {
template <>
struct Describe<ErrorReply> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&ErrorReply::Error>("error")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
}  // namespace tw::json

namespace tw {

Error queueCall(HttpClient& client, const std::string& server, const std::string& token,
                const std::string& op, const std::string& body, PullReply* out) {
  // A bad scheme and a request that got no reply at all both give this same text.
  Error unreachable("can't reach Tagwright (check the internet)");
  if (!hasWebScheme(server)) return unreachable;
  HttpReplyData reply = client.post(server + "/api/queue/" + op,
                                    {{"Content-Type", "application/json"},
                                     {"X-TW", "1"},
                                     {"X-Station", token},
                                     {"User-Agent", std::string(AgentName) + "/" + AgentVersion}},
                                    body);
  if (!reply.replied) return unreachable;
  if (reply.status == 200) {
    // Without out, any 200 body counts as success, even one that is not JSON.
    if (!out) return ok();
    // Decoded into a local first, so on a decode error out is left untouched.
    PullReply decoded;
    if (Error e = json::decode(reply.body, decoded)) return e;
    *out = std::move(decoded);
    return ok();
  }
  // Every status other than 200, including 201 and 204, is a failure. A non-empty string error
  // member becomes the text; otherwise the text names the status number.
  ErrorReply error;
  (void)json::decode(reply.body, error);
  if (!error.Error.empty()) return Error(error.Error);
  return Error(Sprintf("Tagwright answered %d", reply.status));
}

std::string helloBody(const std::string& printer) {
  json::Writer w;
  w.beginObject().member("name", printer + " (Print Agent)").endObject();
  return w.take();
}

std::string doneBody(const std::string& id, const Error& error) {
  json::Writer w;
  w.beginObject().member("id", id);
  // The note appears only for a failed job, between id and ok.
  if (error) w.member("note", error.text());
  w.member("ok", !error.failed()).endObject();
  return w.take();
}

}  // namespace tw

namespace tw::json {

const TypeInfo& Describe<PhoneJob>::type() {
  static const MemberInfo members[] = {
      member<&PhoneJob::ID>("id"),
      member<&PhoneJob::Title>("title"),
      member<&PhoneJob::Prn>("prn"),
  };
  static const TypeInfo info = objectType(members);
  return info;
}

const TypeInfo& Describe<PullReply>::type() {
  static const MemberInfo members[] = {member<&PullReply::Jobs>("jobs")};
  static const TypeInfo info = objectType(members);
  return info;
}

}  // namespace tw::json
