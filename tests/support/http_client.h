#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tw::test {

struct HttpReply {
  int status = 0;  // 0: no reply (connection failed or closed early)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool closed = false;  // the server closed the connection after the reply

  std::string header(const std::string& name) const;  // "" when absent
  bool hasHeader(const std::string& name) const;
};

// Sends `raw` (a whole request as bytes) to 127.0.0.1:port on a new connection and reads
// one reply. `head`: the request was HEAD, so the reply has no body.
HttpReply sendRaw(uint16_t port, const std::string& raw, bool head = false);

// Builds a request with Host 127.0.0.1:<port> unless `headers` gives a Host itself.
std::string makeRequest(const std::string& method, const std::string& target,
                        const std::vector<std::pair<std::string, std::string>>& headers = {},
                        const std::string& body = "", uint16_t port = 41951);

// A request as the agent's own page sends it (Host, X-Tagwright: 1, JSON body).
HttpReply call(uint16_t port, const std::string& method, const std::string& target,
               const std::string& body = "");

}  // namespace tw::test
