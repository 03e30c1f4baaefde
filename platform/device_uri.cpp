#include "platform/device_uri.h"

namespace tw {

std::string withoutCredentials(std::string_view uri) {
  size_t scheme = uri.find("://");
  if (scheme == std::string_view::npos) return std::string(uri);
  size_t authority = scheme + 3;
  size_t end = uri.find_first_of("/?#", authority);
  if (end == std::string_view::npos) end = uri.size();
  size_t at = uri.substr(authority, end - authority).rfind('@');
  if (at == std::string_view::npos) return std::string(uri);
  return std::string(uri.substr(0, authority)) + std::string(uri.substr(authority + at + 1));
}

}  // namespace tw
