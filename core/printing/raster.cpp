/*
 * Draws a top-down 24-bit bitmap onto a raster driver's page by nearest-neighbour scaling, clipped
 * to the page. stretchOnto maps each page pixel in the clipped rectangle back to one source pixel.
 * setPixel then converts that pixel to the page's format: RGB, 8-bit grey, or 1 bit dithered
 * against the ordered threshold from ditherThreshold, using the weighted grey from grey.
 */
#include "core/printing/raster.h"

#include <algorithm>

namespace tw {

namespace {

// Writes one pixel into the given page row. The page format picks the branch.
void setPixel(const RasterPage& page, uint8_t* row, uint32_t x, uint32_t y, const uint8_t* bgr) {
  if (page.colour == RasterPage::Colour::Rgb) {
    // The source is blue-green-red and the page is red-green-blue, so the bytes are swapped.
    row[3 * x] = bgr[2];
    row[3 * x + 1] = bgr[1];
    row[3 * x + 2] = bgr[0];
    return;
  }
  uint8_t g = grey(bgr);
  bool black = page.colour == RasterPage::Colour::Black;
  if (page.bitsPerColour == 8) {
    // A Black page stores the amount of ink, so grey 21 is written as 234.
    row[x] = black ? static_cast<uint8_t>(255 - g) : g;
    return;
  }
  bool ink = g < ditherThreshold(x, y);
  uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
  // Only the pixel's own bit is set or cleared, so its neighbours in the same byte keep their
  // values.
  if (ink == black) {
    row[x >> 3] |= bit;  // Black: a set bit is ink; White: a set bit is paper
  } else {
    row[x >> 3] &= static_cast<uint8_t>(~bit);
  }
}

}  // namespace

uint8_t grey(const uint8_t* bgr) {
  // The weights add up to 256, so white stays 255 after the shift: 255 × 256 >> 8 = 255.
  return static_cast<uint8_t>((29u * bgr[0] + 150u * bgr[1] + 77u * bgr[2]) >> 8);
}

uint8_t ditherThreshold(uint32_t x, uint32_t y) {
  static const uint8_t kBayer[8][8] = {
      {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
      {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
      {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
      {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21}};
  // Maps the Bayer entry 0..63 onto 1..255: 0 gives 1 and 63 gives 1 + 254 = 255. Grey 0 is
  // therefore always below the threshold and inked, and grey 255 never is.
  return static_cast<uint8_t>(1 + kBayer[y & 7][x & 7] * 254 / 63);
}

void stretchOnto(RasterPage& page, int32_t x, int32_t y, int32_t width, int32_t height,
                 const std::vector<uint8_t>& bits, const bitmapInfoHeader& info) {
  // Empty rectangles, empty pictures and bottom-up bitmaps (Height >= 0) draw nothing.
  if (width <= 0 || height <= 0 || info.Width <= 0 || info.Height >= 0) return;
  const uint32_t srcW = static_cast<uint32_t>(info.Width);
  const uint32_t srcH = static_cast<uint32_t>(-info.Height);
  // Each source row is padded to a multiple of 4 bytes. For a width of 3, that is 9 bytes rounded
  // up to 12.
  const size_t stride = (3 * size_t(srcW) + 3) & ~size_t(3);
  // Every page pixel inside the rectangle takes the picture pixel it falls on.
  int32_t y0 = std::max(0, y), y1 = std::min<int64_t>(page.height, int64_t(y) + height);
  int32_t x0 = std::max(0, x), x1 = std::min<int64_t>(page.width, int64_t(x) + width);
  for (int32_t py = y0; py < y1; ++py) {
    // Example: a 6-wide rectangle at x = -1 over a 3-wide picture. Page column 0 is offset 1 into
    // the rectangle, so sx = 1 × 3 / 6 = 0; columns 1 and 2 give 1, and columns 3 and 4 give 2.
    uint32_t sy = static_cast<uint32_t>(uint64_t(py - y) * srcH / uint32_t(height));
    const uint8_t* srcRow = bits.data() + sy * stride;
    uint8_t* row = page.pixels + size_t(py) * page.bytesPerLine;
    for (int32_t px = x0; px < x1; ++px) {
      uint32_t sx = static_cast<uint32_t>(uint64_t(px - x) * srcW / uint32_t(width));
      setPixel(page, row, static_cast<uint32_t>(px), static_cast<uint32_t>(py),
               srcRow + 3 * size_t(sx));
    }
  }
}

}  // namespace tw
