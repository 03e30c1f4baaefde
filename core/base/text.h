#pragma once

#include <string>
#include <string_view>

namespace tw {

inline char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Equal apart from ASCII letter case.
inline bool equalFoldAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace tw

namespace tw {

// Removes leading and trailing Unicode white space (the ASCII blanks, U+0085, U+00A0,
// U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F and U+3000).
std::string_view trimSpace(std::string_view s);

// The longest prefix of `s` of at most `maxBytes` bytes that does not end inside a UTF-8
// character.
std::string_view cutUtf8(std::string_view s, size_t maxBytes);

// A name or title as messages and log lines quote it: at most 200 bytes of it, cut at a
// character boundary with "…" after it, so outside text cannot make a reply or the log huge.
inline constexpr size_t kMaxQuotedBytes = 200;
std::string quotable(std::string_view text);

}  // namespace tw
