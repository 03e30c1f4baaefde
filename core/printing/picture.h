#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/base/error.h"
#include "platform/picture_driver.h"

namespace tw {

// A decoded picture: 8-bit red, green, blue and alpha (not premultiplied), rows top first.
struct Picture {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

// Decodes a PNG of any colour type and bit depth. Not a PNG, a bad checksum, a cut file or
// an absurd size is an error. Gamma information is ignored: label pictures are drawn in the
// values they hold.
Result<Picture> decodePng(std::string_view bytes);
// Whether the bytes are a PNG's signature and chunks up to IEND, each with the right
// checksum (CRC-32 of its type and data).
bool pngChunksIntact(std::string_view bytes);

// The picture as the driver takes it: blended onto opaque white (source over, in 8-bit
// premultiplied terms) and written as blue-green-red rows padded to a multiple of 4 bytes.
struct Dib {
  std::vector<uint8_t> bits;
  bitmapInfoHeader header;
};
Dib dib24(const Picture& picture);

// The same, already stretched to `width` x `height` by the nearest-neighbour mapping the
// driver's stretch uses (so what is drawn stays the same dot for dot), decoded row by row:
// a picture far larger than the label never has to fit in memory whole.
Result<Dib> decodeDibAtSize(std::string_view png, int32_t width, int32_t height);

// The size a PNG's header gives, without decoding anything; false when there is no header.
bool pngSize(std::string_view png, uint32_t* width, uint32_t* height);

// A label dimension in tenths of a millimetre, as the driver's 16-bit paper fields take it:
// 10 x mm + 0.5 with the fraction dropped, and never more than 32767.
int16_t tenthsOfMillimetre(double mm);

// A label dimension in device pixels: mm / 25.4 x dpi + 0.5 with the fraction dropped.
int32_t devicePixels(double mm, int32_t dpi);

}  // namespace tw
