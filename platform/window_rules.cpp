#include "platform/window_rules.h"

#include "core/base/text.h"

namespace tw {

namespace {

bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

int64_t scaled(int64_t value, int64_t by, int64_t over) {
  if (over <= 0) return value;
  int64_t product = value * by;
  return product >= 0 ? (product + over / 2) / over : -((-product + over / 2) / over);
}

}  // namespace

bool plainHttpAllowed(std::string_view url) {
  constexpr std::string_view kHttp = "http://";
  if (url.size() < kHttp.size() || !equalFoldAscii(url.substr(0, kHttp.size()), kHttp)) {
    return true;
  }
  std::string_view rest = url.substr(kHttp.size());
  size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return false;
  std::string_view authority = rest.substr(0, slash);
  size_t colon = authority.find(':');
  std::string_view host = authority.substr(0, colon);
  if (colon != std::string_view::npos && !allDigits(authority.substr(colon + 1))) return false;
  return host == "127.0.0.1" || host == "localhost";
}

std::string originOf(std::string_view url) {
  size_t scheme = url.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return "";
  std::string_view rest = url.substr(scheme + 3);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (authority.empty()) return "";
  std::string schemeName = lowered(url.substr(0, scheme));
  std::string_view defaultPort = schemeName == "http" ? ":80" : schemeName == "https" ? ":443" : "";
  if (!defaultPort.empty() && authority.ends_with(defaultPort)) {
    authority.remove_suffix(defaultPort.size());
  }
  std::string origin = lowered(url.substr(0, scheme + 3)) + lowered(authority);
  return origin;
}

PermissionAnswer decidePermission(std::string_view requestingUrl, PermissionKind kind,
                                  const std::vector<std::string>& webOrigins) {
  if (kind != PermissionKind::LocalNetworkAccess) return PermissionAnswer::AsTheWebViewWould;
  std::string origin = originOf(requestingUrl);
  for (const std::string& allowed : webOrigins) {
    if (!origin.empty() && origin == originOf(allowed + "/")) return PermissionAnswer::Allow;
  }
  return PermissionAnswer::Deny;
}

int64_t pixelsFromDip(int64_t dip, unsigned dpi) {
  return scaled(dip, dpi, 96);
}

int64_t dipFromPixels(int64_t pixels, unsigned dpi) {
  return scaled(pixels, 96, dpi);
}

}  // namespace tw
