#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tw {

// The largest picture either decoder takes: a side of 30,000 pixels, 60 million pixels.
inline constexpr uint32_t kMaxPngSide = 30000;
inline constexpr uint64_t kMaxPngPixels = 60'000'000;

// Decodes a PNG to 8-bit RGBA, not premultiplied, rows top first (libspng on Linux, the
// Windows Imaging Component on Windows). False for anything that is not a valid PNG within
// the size limits; gamma information is not applied.
bool decodePngRgba(std::string_view bytes, uint32_t* width, uint32_t* height,
                   std::vector<uint8_t>* rgba);

}  // namespace tw
