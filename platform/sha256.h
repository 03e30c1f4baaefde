/*
 * Declares SHA-256 as a function returning a fixed 32-byte array.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tw {

using Sha256Digest = std::array<uint8_t, 32>;

Sha256Digest sha256(std::string_view data);

}  // namespace tw
