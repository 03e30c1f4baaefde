#include "core/printing/picture.h"

#include <boost/crc.hpp>

#include "platform/png.h"

namespace tw {

namespace {

uint32_t bigEndian32(std::string_view bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
         uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
}

}  // namespace

bool pngChunksIntact(std::string_view bytes) {
  static constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
  if (!bytes.starts_with(kSignature)) return false;
  for (size_t at = kSignature.size();;) {
    // length, type, data, checksum of the type and data
    if (bytes.size() - at < 12) return false;
    uint32_t length = bigEndian32(bytes, at);
    if (length > bytes.size() - at - 12) return false;
    boost::crc_32_type crc;
    crc.process_bytes(bytes.data() + at + 4, 4 + size_t(length));
    if (crc.checksum() != bigEndian32(bytes, at + 8 + length)) return false;
    if (bytes.substr(at + 4, 4) == "IEND") return true;
    at += 12 + size_t(length);
  }
}

Result<Picture> decodePng(std::string_view bytes) {
  Picture picture;
  // The decoders do not all check every chunk's checksum (the picture data's among them),
  // so a damaged file is refused here, before any of it is decoded.
  if (!pngChunksIntact(bytes) ||
      !decodePngRgba(bytes, &picture.width, &picture.height, &picture.rgba)) {
    return Error("not a readable PNG picture");
  }
  return picture;
}

namespace {

// One pixel of RGBA as blue-green-red, source over an opaque white canvas, in 16-bit
// premultiplied terms rounded down to 8 bits: half-transparent black gives 127.
void blend(const uint8_t* src, uint8_t* dst) {
  const uint32_t m = 0xFFFF;
  uint32_t sa = uint32_t(src[3]) * 0x101;
  uint32_t keep = (m - sa) * 0x101;
  auto over = [&](uint8_t channel) {
    uint32_t s = uint32_t(channel) * sa / 0xFF;
    return static_cast<uint8_t>((0xFFu * keep / m + s) >> 8);
  };
  dst[0] = over(src[2]);  // blue
  dst[1] = over(src[1]);  // green
  dst[2] = over(src[0]);  // red
}

// A DIB row's bytes: three per pixel, padded to a multiple of 4.
size_t dibStride(uint32_t w) {
  return (3 * size_t(w) + 3) & ~size_t(3);
}

Dib blankDib(uint32_t w, uint32_t h) {
  const size_t stride = dibStride(w);
  Dib dib;
  dib.bits.assign(stride * h, 0);
  dib.header.Width = static_cast<int32_t>(w);
  dib.header.Height = -static_cast<int32_t>(h);
  dib.header.SizeImage = static_cast<uint32_t>(stride * h);
  return dib;
}

}  // namespace

Dib dib24(const Picture& p) {
  Dib dib = blankDib(p.width, p.height);
  const size_t stride = dibStride(p.width);
  for (uint32_t y = 0; y < p.height; ++y) {
    const uint8_t* src = p.rgba.data() + size_t(y) * p.width * 4;
    uint8_t* dst = dib.bits.data() + size_t(y) * stride;
    for (uint32_t x = 0; x < p.width; ++x) blend(src + 4 * size_t(x), dst + 3 * size_t(x));
  }
  return dib;
}

Result<Dib> decodeDibAtSize(std::string_view png, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return Error("nothing to draw");
  if (!pngChunksIntact(png)) return Error("not a readable PNG picture");
  Dib dib;
  const size_t stride = dibStride(uint32_t(width));
  std::vector<uint32_t> columns;  // the picture column each of the DIB's columns takes
  uint32_t pictureHeight = 0;
  int32_t nextRow = 0;  // the DIB's next row to fill
  bool decoded = decodePngRows(
      png,
      [&](uint32_t w, uint32_t h) {
        dib = blankDib(uint32_t(width), uint32_t(height));
        columns.resize(size_t(width));
        for (int32_t x = 0; x < width; ++x)
          columns[x] = uint32_t(uint64_t(x) * w / uint32_t(width));
        pictureHeight = h;
      },
      [&](uint32_t y, const uint8_t* rgba) {
        // Rows of the DIB taken from this picture row: those whose nearest picture row it is.
        while (nextRow < height && uint64_t(nextRow) * pictureHeight / uint32_t(height) == y) {
          uint8_t* dst = dib.bits.data() + size_t(nextRow) * stride;
          for (int32_t x = 0; x < width; ++x)
            blend(rgba + 4 * size_t(columns[x]), dst + 3 * size_t(x));
          ++nextRow;
        }
      });
  if (!decoded || nextRow != height) return Error("not a readable PNG picture");
  return dib;
}

bool pngSize(std::string_view png, uint32_t* width, uint32_t* height) {
  // The signature, then the header chunk: length, "IHDR", width, height.
  if (png.size() < 24 || png.substr(12, 4) != "IHDR") return false;
  *width = bigEndian32(png, 16);
  *height = bigEndian32(png, 20);
  return true;
}

int16_t tenthsOfMillimetre(double mm) {
  double tenths = mm * 10 + 0.5;
  if (tenths >= 32767) return 32767;  // the paper fields are signed 16-bit
  if (tenths < 0) return 0;
  return static_cast<int16_t>(tenths);
}

int32_t devicePixels(double mm, int32_t dpi) {
  return static_cast<int32_t>(mm / 25.4 * dpi + 0.5);
}

}  // namespace tw
