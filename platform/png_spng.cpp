// PNG decoding with libspng: checksums are checked (CRC and Adler-32), absurd sizes are
// refused before anything is allocated, gamma is ignored.
#include <spng.h>

#include <memory>

#include "platform/png.h"

namespace tw {

namespace {

using Context = std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)>;

// A decoder over the bytes with its limits set and the header read; null for anything that
// is not a PNG within the limits.
Context open(std::string_view bytes, spng_ihdr* ihdr) {
  Context ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return ctx;
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), kMaxPngSide, kMaxPngSide);
  spng_set_chunk_limits(ctx.get(), 64 << 20, 64 << 20);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0 ||
      spng_get_ihdr(ctx.get(), ihdr) != 0 || uint64_t(ihdr->width) * ihdr->height > kMaxPngPixels) {
    ctx.reset();
  }
  return ctx;
}

}  // namespace

bool decodePngRows(std::string_view bytes,
                   const std::function<void(uint32_t width, uint32_t height)>& onSize,
                   const std::function<void(uint32_t y, const uint8_t* rgba)>& onRow) {
  spng_ihdr ihdr{};
  Context ctx = open(bytes, &ihdr);
  if (!ctx) return false;
  if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    if (!decodePngRgba(bytes, &width, &height, &rgba)) return false;
    onSize(width, height);
    for (uint32_t y = 0; y < height; ++y) onRow(y, rgba.data() + size_t(y) * width * 4);
    return true;
  }
  if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8,
                        SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0) {
    return false;
  }
  onSize(ihdr.width, ihdr.height);
  std::vector<uint8_t> row(size_t(ihdr.width) * 4);
  for (uint32_t y = 0; y < ihdr.height; ++y) {
    int status = spng_decode_row(ctx.get(), row.data(), row.size());
    if (status != 0 && !(status == SPNG_EOI && y + 1 == ihdr.height)) return false;
    onRow(y, row.data());
  }
  return true;
}

bool decodePngRgba(std::string_view bytes, uint32_t* width, uint32_t* height,
                   std::vector<uint8_t>* rgba) {
  spng_ihdr ihdr{};
  Context ctx = open(bytes, &ihdr);
  if (!ctx) return false;
  size_t size = 0;
  if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size) != 0) return false;
  rgba->resize(size);
  // Transparency chunks of grey, colour and palette pictures become alpha. The whole file
  // is read, so a cut or damaged end is noticed too.
  if (spng_decode_image(ctx.get(), rgba->data(), size, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
    return false;
  }
  *width = ihdr.width;
  *height = ihdr.height;
  return true;
}

}  // namespace tw
