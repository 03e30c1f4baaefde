#pragma once

#include <random>
#include <string>

namespace tw::test {

// `n` bytes of every value, the same for the same seed: payloads that show any lost,
// repeated or altered byte.
inline std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string bytes(n, '\0');
  for (char& c : bytes) c = static_cast<char>(rng());
  return bytes;
}

}  // namespace tw::test
