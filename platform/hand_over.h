#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// What a later start hands to the running program: its working folder and arguments. The
// running program only needs to know that a start happened, but the message is checked all
// the same, since any program of the session can send one.
struct HandOver {
  std::string folder;
  std::vector<std::string> args;

  bool operator==(const HandOver&) const = default;
};

// Longest hand-over message taken; a longer one is refused whole.
inline constexpr size_t kMaxHandOver = 64 * 1024;

// The folder, then each argument, each after a NUL but the first.
std::string encodeHandOver(const HandOver& handOver);
// Nothing when the message is longer than kMaxHandOver.
std::optional<HandOver> decodeHandOver(std::string_view message);

}  // namespace tw
