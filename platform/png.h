#pragma once

#include <cstdint>
#include <functional>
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

// The same decoding row by row, top to bottom: `onSize` is told the picture's size first,
// then `onRow` gets each row (width x 4 bytes of RGBA) as it is decoded. Only a row or two
// are held at a time, so a picture far larger than what it is printed at never has to fit in
// memory whole (an interlaced one, whose rows come in passes, is decoded whole first).
bool decodePngRows(std::string_view bytes,
                   const std::function<void(uint32_t width, uint32_t height)>& onSize,
                   const std::function<void(uint32_t y, const uint8_t* rgba)>& onRow);

}  // namespace tw
