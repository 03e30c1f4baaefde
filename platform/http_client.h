#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tw {

struct HttpClientOptions {
  std::chrono::milliseconds timeout;  // for a whole call: connecting, redirects, the reply
  int maxRedirects;
  size_t maxReplyBytes;  // what lies beyond is not read
};

// What came back from a POST.
struct HttpReplyData {
  bool replied = false;  // false: no reply (network, name lookup, TLS, redirects, time)
  int status = 0;
  std::string body;  // possibly cut short by the size limit or a failure while reading
};

// An HTTP(S) client (libcurl on Linux, WinHTTP on Windows): no cookies, certificates checked
// against the system's roots, proxy settings from the environment, http and https only.
// One client is used by one task at a time.
class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpReplyData post(const std::string& url,
                             const std::vector<std::pair<std::string, std::string>>& headers,
                             const std::string& body) = 0;
};

std::unique_ptr<HttpClient> makeHttpClient(const HttpClientOptions& options);

}  // namespace tw
