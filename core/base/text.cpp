#include "core/base/text.h"

namespace tw {

namespace {

// Length of the white-space character at the front of `s`, 0 when there is none.
size_t spaceAtFront(std::string_view s) {
  if (s.empty()) return 0;
  unsigned char c = static_cast<unsigned char>(s[0]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (s.starts_with("\xc2\x85") || s.starts_with("\xc2\xa0")) return 2;
  if (s.size() < 3) return 0;
  std::string_view three = s.substr(0, 3);
  if (three == "\xe1\x9a\x80" || three == "\xe2\x80\xa8" || three == "\xe2\x80\xa9" ||
      three == "\xe2\x80\xaf" || three == "\xe2\x81\x9f" || three == "\xe3\x80\x80") {
    return 3;
  }
  // U+2000..U+200A
  if (s[0] == '\xe2' && s[1] == '\x80' && static_cast<unsigned char>(s[2]) >= 0x80 &&
      static_cast<unsigned char>(s[2]) <= 0x8a) {
    return 3;
  }
  return 0;
}

// Length of the white-space character at the end of `s`, 0 when there is none.
size_t spaceAtBack(std::string_view s) {
  for (size_t len = 1; len <= 3 && len <= s.size(); ++len) {
    if (spaceAtFront(s.substr(s.size() - len)) == len) return len;
  }
  return 0;
}

}  // namespace

std::string_view trimSpace(std::string_view s) {
  while (size_t n = spaceAtFront(s)) s.remove_prefix(n);
  while (size_t n = spaceAtBack(s)) s.remove_suffix(n);
  return s;
}

std::string_view cutUtf8(std::string_view s, size_t maxBytes) {
  if (s.size() <= maxBytes) return s;
  size_t cut = maxBytes;
  // Step back over continuation bytes to the start of the character the cut falls in.
  while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
  return s.substr(0, cut);
}

std::string quotable(std::string_view text) {
  if (text.size() <= kMaxQuotedBytes) return std::string(text);
  return std::string(cutUtf8(text, kMaxQuotedBytes)) + "\u2026";
}

}  // namespace tw
