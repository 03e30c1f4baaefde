#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

// A 1-bit picture as a label printer received it; true is a printed (black) dot.
struct Bitmap {
  uint32_t width = 0;  // in dots: bytes per row x 8
  uint32_t height = 0;
  std::vector<std::vector<bool>> dots;  // [row][column]

  bool at(uint32_t x, uint32_t y) const { return dots[y][x]; }
  // The share of black dots in a rectangle.
  double blackShare(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
};

// The ~DG graphics in a ZPL stream, in order (rastertolabel writes one per page), with
// ZPL's run-length compression undone.
std::vector<Bitmap> zplGraphics(const std::string& stream);

// The page drawn by GW lines in an EPL2 stream, `width` dots wide; lines not sent are white.
Bitmap eplGraphic(const std::string& stream);

}  // namespace tw::test
