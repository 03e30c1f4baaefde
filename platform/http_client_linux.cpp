// The HTTP client on Linux: libcurl, loaded and bound on first use (it pulls in some thirty
// libraries, which an agent that never prints from phones does not need in memory).
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>

#include <mutex>

#include "platform/http_client.h"

namespace tw {

namespace {

#define CURL_FUNCTIONS(X) \
  X(curl_global_init)     \
  X(curl_easy_init)       \
  X(curl_easy_setopt)     \
  X(curl_easy_perform)    \
  X(curl_easy_getinfo)    \
  X(curl_easy_cleanup) X(curl_easy_reset) X(curl_slist_append) X(curl_slist_free_all)

struct Curl {
#define DECLARE(name) decltype(&::name) name = nullptr;
  CURL_FUNCTIONS(DECLARE)
#undef DECLARE
  bool loaded = false;
};

const Curl& curl() {
  static Curl api;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return;
    bool all = true;
#define BIND(name)                                                   \
  api.name = reinterpret_cast<decltype(&::name)>(dlsym(lib, #name)); \
  all = all && api.name;
    CURL_FUNCTIONS(BIND)
#undef BIND
    api.loaded = all && api.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  });
  return api;
}

struct Transfer {
  size_t limit;
  std::string body;
  bool cut = false;
  bool sawFinalHeaders = false;
  long lastStatus = 0;
};

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or a 100 Continue): forget the earlier one's body.
    t->body.clear();
    t->sawFinalHeaders = false;
    size_t space = line.find(' ');
    t->lastStatus = space == std::string_view::npos ? 0 : std::atol(line.data() + space + 1);
  } else if (line == "\r\n" || line == "\n") {
    bool interim = t->lastStatus >= 100 && t->lastStatus < 200;
    bool redirect = t->lastStatus >= 300 && t->lastStatus < 400;
    t->sawFinalHeaders = !interim && !redirect;
  }
  return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  size_t room = t->limit - std::min(t->limit, t->body.size());
  if (n > room) {
    t->body.append(data, room);
    t->cut = true;
    return 0;  // stops the transfer: the rest is not read
  }
  t->body.append(data, n);
  return n;
}

class CurlClient final : public HttpClient {
 public:
  explicit CurlClient(const HttpClientOptions& options) : options_(options) {}
  ~CurlClient() override {
    if (handle_) curl().curl_easy_cleanup(handle_);
  }

  HttpReplyData post(const std::string& url,
                     const std::vector<std::pair<std::string, std::string>>& headers,
                     const std::string& body) override {
    HttpReplyData reply;
    const Curl& c = curl();
    if (!c.loaded) return reply;
    // One handle for every call keeps connections to the relay alive between polls.
    if (!handle_) handle_ = c.curl_easy_init();
    if (!handle_) return reply;
    c.curl_easy_reset(handle_);

    curl_slist* list = nullptr;
    for (const auto& [name, value] : headers) {
      list = c.curl_slist_append(list, (name + ": " + value).c_str());
    }
    list = c.curl_slist_append(list, "Expect:");  // send small bodies at once
    Transfer t{options_.maxReplyBytes};
    CURL* h = handle_;
    c.curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    c.curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    c.curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    c.curl_easy_setopt(h, CURLOPT_POST, 1L);
    c.curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    c.curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    c.curl_easy_setopt(h, CURLOPT_HTTPHEADER, list);
    c.curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    c.curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(options_.maxRedirects));
    c.curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeout.count()));
    c.curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    c.curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    c.curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    c.curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    c.curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
    c.curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    c.curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
    CURLcode result = c.curl_easy_perform(h);
    c.curl_slist_free_all(list);

    // A reply is there once a final response's header has arrived; a failure while its
    // body was being read leaves the part that was read.
    if (result != CURLE_OK && !t.sawFinalHeaders) return reply;
    reply.replied = true;
    reply.status = static_cast<int>(t.lastStatus);
    reply.body = std::move(t.body);
    return reply;
  }

 private:
  HttpClientOptions options_;
  CURL* handle_ = nullptr;
};

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient(const HttpClientOptions& options) {
  return std::make_unique<CurlClient>(options);
}

}  // namespace tw
