#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/error.h"

namespace tw {

namespace format_detail {

inline std::string text(std::string_view s) {
  return std::string(s);
}
inline std::string text(const char* s) {
  return s;
}
inline std::string text(const std::string& s) {
  return s;
}
inline std::string text(const Error& e) {
  return e.text();
}
inline std::string text(bool b) {
  return b ? "true" : "false";
}
template <std::integral T>
requires(!std::same_as<T, bool> && !std::same_as<T, char>) std::string text(T n) {
  return std::to_string(n);
}

std::string apply(std::string_view format, const std::string* args, size_t count);

}  // namespace format_detail

// printf-style formatting for the agent's messages. %s, %d and %v each take the next
// argument in its natural text form (an Error gives its text); %% is a percent sign.
// The verbs are interchangeable: the message formats keep the letters they are known by.
template <class... Args>
std::string Sprintf(std::string_view format, const Args&... args) {
  const std::string texts[] = {format_detail::text(args)..., std::string()};
  return format_detail::apply(format, texts, sizeof...(Args));
}

}  // namespace tw
