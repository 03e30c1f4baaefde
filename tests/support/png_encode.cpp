#include "tests/support/png_encode.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tw::test {

std::string encodePng(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth,
                      const std::vector<uint8_t>& pixels, const PngExtras& extras) {
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = bitDepth;
  ihdr.color_type = colourType;
  spng_set_ihdr(ctx, &ihdr);
  if (!extras.paletteRgb.empty()) {
    spng_plte plte{};
    plte.n_entries = static_cast<uint32_t>(extras.paletteRgb.size() / 3);
    for (uint32_t i = 0; i < plte.n_entries; ++i) {
      plte.entries[i] = {extras.paletteRgb[3 * i], extras.paletteRgb[3 * i + 1],
                         extras.paletteRgb[3 * i + 2], 0};
    }
    spng_set_plte(ctx, &plte);
  }
  if (!extras.paletteAlpha.empty() || extras.transparentGrey >= 0) {
    spng_trns trns{};
    trns.gray = static_cast<uint16_t>(std::max(extras.transparentGrey, 0));
    trns.n_type3_entries = static_cast<uint32_t>(extras.paletteAlpha.size());
    std::copy(extras.paletteAlpha.begin(), extras.paletteAlpha.end(), trns.type3_alpha);
    spng_set_trns(ctx, &trns);
  }
  if (extras.gamma > 0) spng_set_gama(ctx, extras.gamma);
  int err =
      spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
  if (err) {
    spng_ctx_free(ctx);
    throw std::runtime_error(std::string("png encoding failed: ") + spng_strerror(err));
  }
  size_t len = 0;
  void* buf = spng_get_png_buffer(ctx, &len, &err);
  std::string png(static_cast<const char*>(buf), len);
  std::free(buf);
  spng_ctx_free(ctx);
  return png;
}

std::string solidPng(uint32_t width, uint32_t height, uint32_t rgba) {
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = uint8_t(rgba >> 24);
    pixels[i + 1] = uint8_t(rgba >> 16);
    pixels[i + 2] = uint8_t(rgba >> 8);
    pixels[i + 3] = uint8_t(rgba);
  }
  return encodePng(width, height, 6, 8, pixels);
}

}  // namespace tw::test
