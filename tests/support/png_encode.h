#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

// Options for a test picture beyond its pixels.
struct PngExtras {
  std::vector<uint8_t> paletteRgb;  // colour type 3: 3 bytes per entry
  std::vector<uint8_t> paletteAlpha;
  int transparentGrey = -1;  // colour type 0: tRNS grey value
  double gamma = 0;          // non-zero: a gAMA chunk
};

// Encodes pixels already in the PNG's own layout (`colourType`, `bitDepth`, packed rows).
std::string encodePng(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth,
                      const std::vector<uint8_t>& pixels, const PngExtras& extras = {});

// An 8-bit RGBA picture where every pixel is `rgba`.
std::string solidPng(uint32_t width, uint32_t height, uint32_t rgba);

}  // namespace tw::test
