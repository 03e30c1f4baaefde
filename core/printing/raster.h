#pragma once

#include <cstdint>
#include <vector>

#include "platform/picture_driver.h"

namespace tw {

// Draws a 24-bit bitmap (rows top first) stretched by nearest neighbour onto the rectangle
// (x, y, width, height) of a raster driver's page, clipped to the page, in the page's format:
// 8-bit grey, 1 bit with an 8 x 8 ordered dither, or RGB.
void stretchOnto(RasterPage& page, int32_t x, int32_t y, int32_t width, int32_t height,
                 const std::vector<uint8_t>& bits, const bitmapInfoHeader& header);

// The 8-bit grey value of a blue-green-red pixel.
uint8_t grey(const uint8_t* bgr);
// The ordered dither's threshold at (x, y): 1..255, so pure black and pure white stay exact.
uint8_t ditherThreshold(uint32_t x, uint32_t y);

}  // namespace tw
