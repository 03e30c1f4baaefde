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

Dib dib24(const Picture& p) {
  const uint32_t w = p.width, h = p.height;
  const size_t stride = (3 * size_t(w) + 3) & ~size_t(3);
  Dib dib;
  dib.bits.assign(stride * h, 0);
  for (uint32_t y = 0; y < h; ++y) {
    const uint8_t* src = p.rgba.data() + size_t(y) * w * 4;
    uint8_t* dst = dib.bits.data() + size_t(y) * stride;
    for (uint32_t x = 0; x < w; ++x, src += 4, dst += 3) {
      // Source over an opaque white canvas, in 16-bit premultiplied terms rounded down to
      // 8 bits: half-transparent black gives 127.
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
  }
  dib.header.Width = static_cast<int32_t>(w);
  dib.header.Height = -static_cast<int32_t>(h);
  dib.header.SizeImage = static_cast<uint32_t>(stride * h);
  return dib;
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
