#include "core/printing/raster.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// A 3 x 1 picture (black, white, and a dark blue-green-red 10/20/30 whose grey is 21)
// stretched to 6 x 4 at (-1, -1) on an 8 x 2 page: clipped left, top and bottom; the page's
// last three columns stay blank.
TEST(Raster, StretchesClipsAndConvertsToEachPageFormat) {
  const std::vector<uint8_t> bits = {0, 0, 0, 255, 255, 255, 10, 20, 30, 0 /* row padding */};
  bitmapInfoHeader header;
  header.Width = 3;
  header.Height = -1;
  using Colour = RasterPage::Colour;
  struct Case {
    const char* name;
    Colour colour;
    uint32_t bits;
    uint32_t bytesPerLine;
    uint8_t blank;
    std::vector<uint8_t> rows;  // both rows, one after the other
  } cases[] = {
      {"RGB", Colour::Rgb, 8, 24, 0xFF, {0,  0,  0,  255, 255, 255, 255, 255, 255, 30,  20,  10,
                                         30, 20, 10, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                         0,  0,  0,  255, 255, 255, 255, 255, 255, 30,  20,  10,
                                         30, 20, 10, 255, 255, 255, 255, 255, 255, 255, 255, 255}},
      {"8-bit grey",
       Colour::White,
       8,
       8,
       0xFF,
       {0, 255, 255, 21, 21, 255, 255, 255, 0, 255, 255, 21, 21, 255, 255, 255}},
      {"8-bit black",
       Colour::Black,
       8,
       8,
       0x00,
       {255, 0, 0, 234, 234, 0, 0, 0, 255, 0, 0, 234, 234, 0, 0, 0}},
      // The dither: grey 21 is ink where the threshold is above it (x 3 on both rows,
      // x 4 on the second only).
      {"1-bit black", Colour::Black, 1, 1, 0x00, {0x90, 0x98}},
      {"1-bit white", Colour::White, 1, 1, 0xFF, {0x6F, 0x67}},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> pixels(2 * c.bytesPerLine, c.blank);
    RasterPage page{c.colour, c.bits, 8, 2, c.bytesPerLine, pixels.data()};
    stretchOnto(page, -1, -1, 6, 4, bits, header);
    EXPECT_EQ(pixels, c.rows) << c.name;
  }
}

TEST(Raster, NothingIsDrawnOffThePageOrFromAnEmptyPicture) {
  const std::vector<uint8_t> bits = {0, 0, 0, 0};
  bitmapInfoHeader header;
  header.Width = 1;
  header.Height = -1;
  std::vector<uint8_t> pixels(4, 0);
  RasterPage page{RasterPage::Colour::Black, 8, 2, 2, 2, pixels.data()};
  stretchOnto(page, 2, 0, 5, 5, bits, header);    // right of the page
  stretchOnto(page, -5, -5, 5, 5, bits, header);  // above and left of it
  stretchOnto(page, 0, 0, 0, 2, bits, header);    // no width
  header.Height = 1;                              // rows bottom first: not drawn
  stretchOnto(page, 0, 0, 2, 2, bits, header);
  EXPECT_EQ(pixels, std::vector<uint8_t>(4, 0));
}

}  // namespace
}  // namespace tw
