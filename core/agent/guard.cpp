/*
 * Screens every agent request before its handler runs. The Host must name the loopback host. The
 * Origin must be absent, a listed web origin, or a plain-http loopback page. Every method but GET
 * must carry X-Tagwright: 1. Admitted requests with an Origin get CORS headers, and OPTIONS
 * preflights end with 204 without reaching the handler.
 */
#include "core/agent/guard.h"

#include <algorithm>

#include "core/agent/reply.h"
#include "core/base/identity.h"

namespace tw {

namespace {

// Splits "name:port" the way the standard host:port splitting does, brackets removed
// from an IPv6 name; false when the value does not split.
bool splitHostPort(std::string_view value, std::string_view* name) {
  // The port follows the last colon: in "[::1]:41951" it is the colon before 41951.
  size_t colon = value.rfind(':');
  if (colon == std::string_view::npos) return false;
  size_t openAt = 0, closeAfter = 0;
  if (!value.empty() && value.front() == '[') {
    size_t end = value.find(']');
    if (end == std::string_view::npos) return false;
    // For "[::1]x:41951" the "]" is not directly before the last colon, so the split fails.
    if (end + 1 != colon) return false;  // missing port, or text between "]" and ":"
    *name = value.substr(1, end - 1);
    openAt = 1;
    closeAfter = end + 1;
  } else {
    *name = value.substr(0, colon);
    // A bare "::1" fails here, and hostOK then compares the whole value instead.
    if (name->find(':') != std::string_view::npos) return false;  // too many colons
  }
  // Brackets anywhere outside the bracketed name reject the value.
  if (value.find('[', openAt) != std::string_view::npos) return false;
  if (value.find(']', closeAfter) != std::string_view::npos) return false;
  return true;
}

// "http://127.0.0.1" or "http://localhost", with an optional port of digits.
bool localOrigin(std::string_view origin) {
  for (std::string_view host : {"http://127.0.0.1", "http://localhost"}) {
    if (!origin.starts_with(host)) continue;
    std::string_view rest = origin.substr(host.size());
    if (rest.empty()) return true;
    if (rest.front() != ':') return false;
    rest.remove_prefix(1);
    return !rest.empty() &&
           std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
  }
  return false;
}

}  // namespace

bool hostOK(std::string_view host) {
  std::string_view name;
  // A value that does not split is compared whole, so "localhost" with no port still matches.
  if (!splitHostPort(host, &name)) name = host;
  return name == "127.0.0.1" || name == "localhost" || name == "[::1]" || name == "::1";
}

bool originOK(std::string_view origin) {
  // Local programs send no Origin, and an empty one is admitted.
  if (origin.empty()) return true;
  for (const char* allowed : allowedOrigins) {
    if (origin == allowed) return true;
  }
  return localOrigin(origin);
}

Handler guard(Handler next) {
  return [next = std::move(next)](const Request& req, Response& res) {
    std::string_view origin = req.header("Origin");
    // The refusal comes before any CORS header is set, so a 403 carries none.
    if (!hostOK(req.header("Host")) || !originOK(origin)) {
      writeText(res, 403, "Not allowed");
      return;
    }
    if (!origin.empty()) {
      res.setHeader("Access-Control-Allow-Origin", origin);
      res.setHeader("Vary", "Origin");
      res.setHeader("Access-Control-Allow-Headers", "content-type, x-tagwright");
      res.setHeader("Access-Control-Allow-Methods", "GET, POST, DELETE, OPTIONS");
      res.setHeader("Access-Control-Max-Age", "600");
      // The private-network header is granted only for the exact value "true".
      if (req.header("Access-Control-Request-Private-Network") == "true") {
        res.setHeader("Access-Control-Allow-Private-Network", "true");
      }
    }
    // Preflights are answered for any path and never reach `next`.
    if (req.method == "OPTIONS") {
      res.status = 204;
      return;
    }
    // The method comparison is case-sensitive, so "get" must carry the header too. The header
    // value must be exactly "1".
    if (req.method != "GET" && req.header("X-Tagwright") != "1") {
      writeText(res, 400, "Missing X-Tagwright header");
      return;
    }
    next(req, res);
  };
}

}  // namespace tw
