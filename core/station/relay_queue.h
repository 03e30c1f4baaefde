#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/json/decoder.h"

namespace tw {

class HttpClient;

// One job a phone sent, as the relay's pull reply gives it.
struct PhoneJob {
  std::string ID;
  std::string Title;
  std::string Prn;  // printer-language bytes, base64
};

struct PullReply {
  std::vector<PhoneJob> Jobs;
};

// The relay client's limits: 25 s for a whole call, 10 redirects, 64 MiB of reply.
inline constexpr std::chrono::seconds kRelayTimeout{25};
inline constexpr int kRelayMaxRedirects = 10;
inline constexpr size_t kRelayMaxReplyBytes = 67108864;

// Makes one request to the relay queue: POST server + "/api/queue/" + op with the
// station's headers and `body` (compact JSON). With `out`, a 200 reply is decoded into it.
Error queueCall(HttpClient& client, const std::string& server, const std::string& token,
                const std::string& op, const std::string& body, PullReply* out = nullptr);

// The request bodies.
std::string helloBody(const std::string& printer);
std::string doneBody(const std::string& id, const Error& error);

}  // namespace tw

namespace tw::json {
template <>
struct Describe<PhoneJob> {
  static const TypeInfo& type();
};
template <>
struct Describe<PullReply> {
  static const TypeInfo& type();
};
}  // namespace tw::json
