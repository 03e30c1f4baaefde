// The HTTP client on Windows: WinHTTP, with the system's proxy settings and certificate
// checks against the system's trusted roots.
#include <windows.h>
#include <winhttp.h>

#include <chrono>

#include "platform/http_client.h"
#include "platform/windows_text.h"

namespace tw {

namespace {

using Clock = std::chrono::steady_clock;

// Closes a WinHTTP handle on every way out.
struct InternetHandle {
  HINTERNET h = nullptr;
  ~InternetHandle() {
    if (h) WinHttpCloseHandle(h);
  }
};

class WinHttpClient final : public HttpClient {
 public:
  explicit WinHttpClient(const HttpClientOptions& options) : options_(options) {}

  HttpReplyData post(const std::string& url,
                     const std::vector<std::pair<std::string, std::string>>& headers,
                     const std::string& body) override {
    HttpReplyData reply;
    const auto deadline = Clock::now() + options_.timeout;
    auto remainingMs = [&] {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      return static_cast<int>(std::max<long long>(1, left.count()));
    };

    std::wstring wideUrl = win::u16(url);
    URL_COMPONENTS parts{};
    parts.dwStructSize = sizeof parts;
    parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
        static_cast<DWORD>(-1);
    if (!WinHttpCrackUrl(wideUrl.c_str(), 0, 0, &parts)) return reply;
    std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
    std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
    path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
    bool https = parts.nScheme == INTERNET_SCHEME_HTTPS;

    std::wstring agent;
    for (const auto& [name, value] : headers) {
      if (name == "User-Agent") agent = win::u16(value);
    }
    InternetHandle session{WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
    if (!session.h) return reply;
    DWORD redirects = static_cast<DWORD>(options_.maxRedirects);
    WinHttpSetOption(session.h, WINHTTP_OPTION_MAX_HTTP_AUTOMATIC_REDIRECTS, &redirects,
                     sizeof redirects);
    int t = remainingMs();
    WinHttpSetTimeouts(session.h, t, t, t, t);
    InternetHandle connection{WinHttpConnect(session.h, host.c_str(), parts.nPort, 0)};
    if (!connection.h) return reply;
    InternetHandle request{WinHttpOpenRequest(connection.h, L"POST", path.c_str(), nullptr,
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                              https ? WINHTTP_FLAG_SECURE : 0)};
    if (!request.h) return reply;
    DWORD noCookies = WINHTTP_DISABLE_COOKIES;
    WinHttpSetOption(request.h, WINHTTP_OPTION_DISABLE_FEATURE, &noCookies, sizeof noCookies);

    std::wstring headerText;
    for (const auto& [name, value] : headers) {
      if (name != "User-Agent") headerText += win::u16(name + ": " + value) + L"\r\n";
    }
    if (!WinHttpSendRequest(request.h, headerText.c_str(), static_cast<DWORD>(headerText.size()),
                            const_cast<char*>(body.data()), static_cast<DWORD>(body.size()),
                            static_cast<DWORD>(body.size()), 0) ||
        !WinHttpReceiveResponse(request.h, nullptr)) {
      return reply;  // no reply: network, name lookup, TLS, redirects or time
    }
    DWORD status = 0, size = sizeof status;
    WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                        WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX);
    reply.replied = true;
    reply.status = static_cast<int>(status);
    // What was read stays when the time runs out or the connection drops mid-body.
    char buf[65536];
    while (reply.body.size() < options_.maxReplyBytes && Clock::now() < deadline) {
      DWORD n = 0;
      DWORD want = static_cast<DWORD>(
          std::min<size_t>(sizeof buf, options_.maxReplyBytes - reply.body.size()));
      if (!WinHttpReadData(request.h, buf, want, &n) || n == 0) break;
      reply.body.append(buf, n);
    }
    return reply;
  }

 private:
  HttpClientOptions options_;
};

}  // namespace

std::unique_ptr<HttpClient> makeHttpClient(const HttpClientOptions& options) {
  return std::make_unique<WinHttpClient>(options);
}

}  // namespace tw
