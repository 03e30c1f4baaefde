// PNG decoding with libspng: checksums are checked (CRC and Adler-32), absurd sizes are
// refused before anything is allocated, gamma is ignored.
#include <spng.h>

#include <memory>

#include "platform/png.h"

namespace tw {

bool decodePngRgba(std::string_view bytes, uint32_t* width, uint32_t* height,
                   std::vector<uint8_t>* rgba) {
  std::unique_ptr<spng_ctx, decltype(&spng_ctx_free)> ctx(spng_ctx_new(0), spng_ctx_free);
  if (!ctx) return false;
  spng_set_crc_action(ctx.get(), SPNG_CRC_ERROR, SPNG_CRC_ERROR);
  spng_set_image_limits(ctx.get(), kMaxPngSide, kMaxPngSide);
  spng_set_chunk_limits(ctx.get(), 64 << 20, 64 << 20);
  if (spng_set_png_buffer(ctx.get(), bytes.data(), bytes.size()) != 0) return false;
  spng_ihdr ihdr{};
  if (spng_get_ihdr(ctx.get(), &ihdr) != 0) return false;
  if (uint64_t(ihdr.width) * ihdr.height > kMaxPngPixels) return false;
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
