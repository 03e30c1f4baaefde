/*
 * Implements the Request and Response helpers. The target is split at its first '?' into path and
 * query, and header names are looked up without regard to case. queryParam walks the '&'-separated
 * pairs and decodes each key and value with unescapeQuery before comparing. Response::setHeader
 * overwrites the first header whose name matches, or appends a new one.
 */
#include "core/agent/http.h"

#include "core/base/text.h"

namespace tw {

namespace {

// Maps one hex digit of either case to 0..15, and anything else to -1.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes one query component; false when it holds a bad %-escape.
bool unescapeQuery(std::string_view in, std::string& out) {
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%') {
      // A '%' needs two characters after it. For "%4" at the end, i+2 equals the size, so the
      // escape is refused.
      if (i + 2 >= in.size()) return false;
      int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      // For example "%26" gives 2*16+6 = 38, the byte '&'.
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += c;
    }
  }
  return true;
}

}  // namespace

std::string_view Request::path() const {
  std::string_view t = target;
  // With no '?', find returns npos and substr keeps the whole target.
  return t.substr(0, t.find('?'));
}

std::string_view Request::query() const {
  std::string_view t = target;
  size_t q = t.find('?');
  return q == std::string_view::npos ? std::string_view() : t.substr(q + 1);
}

std::string_view Request::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalFoldAscii(key, name)) return value;
  }
  return {};
}

std::string Request::queryParam(std::string_view name) const {
  std::string_view rest = query();
  std::string key, value;
  while (!rest.empty()) {
    size_t amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    // This skips the empty pairs left by "&&" or by a trailing '&'.
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string_view rawKey = pair.substr(0, eq);
    // A pair without '=' has an empty value, so "?name" yields "" for name.
    std::string_view rawValue = eq == std::string_view::npos ? "" : pair.substr(eq + 1);
    // A pair with a bad escape is skipped, as if it were not there.
    if (!unescapeQuery(rawKey, key) || !unescapeQuery(rawValue, value)) continue;
    // The comparison uses the decoded key, so "na%6De" matches "name". The first matching pair
    // wins.
    if (key == name) return value;
  }
  return {};
}

void Response::setHeader(std::string_view name, std::string_view value) {
  for (auto& h : headers) {
    if (equalFoldAscii(h.first, name)) {
      h.second = value;
      return;
    }
  }
  headers.emplace_back(name, value);
}

std::string_view Response::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalFoldAscii(key, name)) return value;
  }
  return {};
}

}  // namespace tw
