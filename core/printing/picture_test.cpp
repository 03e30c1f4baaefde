/*
 * Checks the picture steps under printing. decodePng must turn every PNG colour type and depth
 * into RGBA and refuse damaged or oversized files, and pngChunksIntact must catch a bad chunk
 * checksum. dib24 must turn RGBA into padded blue-green-red rows blended onto white. The
 * millimetre conversions give label size and dots, and decodeDibAtSize must draw the same dots as
 * decoding whole and then stretching. The test encoder's arguments are width, height, PNG colour
 * type, bit depth and the raw samples.
 */
#include "core/printing/picture.h"

#include <gtest/gtest.h>

#include "core/printing/raster.h"
#include "tests/support/png_encode.h"

namespace tw {
namespace {

using test::encodePng;
using test::PngExtras;

// The decoded RGBA of the single pixel of a 1 x 1 picture.
std::vector<uint8_t> onePixel(const std::string& png) {
  Result<Picture> p = decodePng(png);
  EXPECT_FALSE(p.failed()) << p.error().text();
  // Returning empty after a failure makes the caller's comparison fail as well, without reading a
  // value that is not there.
  if (p.failed()) return {};
  EXPECT_EQ(p.value().width, 1u);
  return p.value().rgba;
}

TEST(Png, DecodesEveryColourTypeAndDepthToRgba) {
  using V = std::vector<uint8_t>;
  // Low depths are scaled to 0–255: the 1-bit sample is the top bit of 0x80, giving 255, and the
  // 4-bit sample 7 (top nibble of 0x70) gives 7 × 17 = 119.
  EXPECT_EQ(onePixel(encodePng(1, 1, 0, 1, {0x80})), (V{255, 255, 255, 255}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 0, 4, {0x70})), (V{119, 119, 119, 255}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 0, 8, {0x40})), (V{64, 64, 64, 255}));
  // 16-bit samples are given to the encoder in host order; decoding keeps the high byte.
  EXPECT_EQ(onePixel(encodePng(1, 1, 0, 16, {0x34, 0x12})), (V{0x12, 0x12, 0x12, 255}));
  // Colour types 2, 4 and 6 are RGB, grey with alpha and RGBA; types without alpha get 255.
  EXPECT_EQ(onePixel(encodePng(1, 1, 2, 8, {1, 2, 3})), (V{1, 2, 3, 255}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 2, 16, {0, 1, 0, 2, 0, 3})), (V{1, 2, 3, 255}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 4, 8, {9, 128})), (V{9, 9, 9, 128}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 6, 8, {1, 2, 3, 4})), (V{1, 2, 3, 4}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 6, 16, {0, 1, 0, 2, 0, 3, 0, 4})), (V{1, 2, 3, 4}));
  PngExtras palette{.paletteRgb = {10, 20, 30, 40, 50, 60}, .paletteAlpha = {255, 0}};
  // Type 3 indexes the palette: index 1 is (40, 50, 60) with alpha 0, and in the 2-bit case the
  // top two bits of 0x00 pick index 0, whose alpha is 255.
  EXPECT_EQ(onePixel(encodePng(1, 1, 3, 8, {1}, palette)), (V{40, 50, 60, 0}));
  EXPECT_EQ(onePixel(encodePng(1, 1, 3, 2, {0x00}, palette)), (V{10, 20, 30, 255}));
  // A grey sample equal to the transparent grey gets alpha 0.
  EXPECT_EQ(onePixel(encodePng(1, 1, 0, 8, {7}, PngExtras{.transparentGrey = 7})), (V{7, 7, 7, 0}));
  // Gamma information is not applied.
  EXPECT_EQ(onePixel(encodePng(1, 1, 0, 8, {100}, PngExtras{.gamma = 1.0})),
            (V{100, 100, 100, 255}));
}

TEST(Png, RefusesWhatIsNotAValidPng) {
  std::string good = test::solidPng(4, 4, 0x000000FF);
  std::string badCrc = good;
  // The 8 signature bytes, then the header's 4-byte length, 4-byte type and 13 data bytes put its
  // checksum at bytes 29 to 32.
  badCrc[29] ^= 1;  // inside the header chunk's checksum
  std::string badData = good;
  badData[good.size() - 20] ^= 0x55;  // inside the compressed pixels
  std::string jpeg = "\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00";
  for (const std::string& bytes :
       {std::string(), std::string("not a picture"), jpeg, good.substr(0, good.size() / 2),
        good.substr(0, 8), badCrc, badData}) {
    EXPECT_TRUE(decodePng(bytes).failed()) << bytes.size();
  }
  EXPECT_FALSE(decodePng(good).failed());
}

TEST(Png, AWrongChecksumInAnyChunkIsRefused) {
  std::string good = test::solidPng(4, 4, 0x000000FF);
  ASSERT_TRUE(pngChunksIntact(good));
  // The picture data's checksum, the end marker's, and one in the picture data itself.
  for (size_t from_end : {14u, 2u, 20u}) {
    std::string bad = good;
    bad[bad.size() - from_end] ^= 0x01;
    EXPECT_FALSE(pngChunksIntact(bad)) << from_end;
    EXPECT_TRUE(decodePng(bad).failed()) << from_end;
  }
  // A chunk whose length runs past the end, and a file without its end marker.
  std::string cut = good;
  // Byte 33 begins the chunk after the signature and header; setting the low byte of its
  // big-endian length to 0x7f claims more bytes than remain.
  cut[33 + 3] = '\x7f';
  EXPECT_FALSE(pngChunksIntact(cut));
  // Dropping the last 12 bytes removes the end marker, while extra bytes after it are accepted.
  EXPECT_FALSE(pngChunksIntact(good.substr(0, good.size() - 12)));
  EXPECT_TRUE(pngChunksIntact(good + "trailing bytes"));
}

TEST(Png, RefusesAbsurdSizesBeforeAllocating) {
  // The header alone, with no pixels behind it.
  EXPECT_TRUE(decodePng(encodePng(1, 1, 0, 8, {0}).substr(0, 33)).failed());
  // One 1-bit row of 30001 pixels needs 30001 / 8 rounded up = 3751 bytes, so the data is all
  // there and it is the width that is refused.
  EXPECT_TRUE(decodePng(encodePng(30001, 1, 0, 1, std::vector<uint8_t>(3751, 0))).failed());
}

TEST(Dib24, RowsArePaddedToFourBytes) {
  struct Case {
    uint32_t width;
    uint32_t stride;
  } cases[] = {{1, 4}, {3, 12}, {4, 12}, {5, 16}};
  for (const Case& c : cases) {
    Picture p{c.width, 2, std::vector<uint8_t>(c.width * 2 * 4, 0xFF)};
    Dib dib = dib24(p);
    EXPECT_EQ(dib.bits.size(), c.stride * 2) << c.width;
    EXPECT_EQ(dib.header.SizeImage, c.stride * 2);
    EXPECT_EQ(dib.header.Width, int32_t(c.width));
    // A negative height marks the rows as stored top to bottom; 40 is the size of the bitmap info
    // header.
    EXPECT_EQ(dib.header.Height, -2);
    EXPECT_EQ(dib.header.Size, 40u);
    EXPECT_EQ(dib.header.BitCount, 24);
    EXPECT_EQ(dib.header.Planes, 1);
    // The pad bytes after the first row's 3 × width colour bytes are zero.
    for (uint32_t pad = 3 * c.width; pad < c.stride; ++pad) EXPECT_EQ(dib.bits[pad], 0);
  }
}

TEST(Dib24, BlendsOntoWhiteAndWritesBlueGreenRed) {
  struct Case {
    std::vector<uint8_t> rgba;
    std::vector<uint8_t> bgr;
  } cases[] = {
      {{0, 0, 0, 255}, {0, 0, 0}},          {{0, 0, 0, 128}, {127, 127, 127}},
      {{0, 0, 0, 0}, {255, 255, 255}},      {{255, 255, 255, 0}, {255, 255, 255}},
      {{200, 100, 50, 0}, {255, 255, 255}}, {{10, 20, 30, 255}, {30, 20, 10}},
      {{255, 0, 0, 128}, {127, 127, 255}},
  };
  // Each expected byte is c × a / 255 + (255 − a), written blue first: red 255 at alpha 128 gives
  // 128 + 127 = 255, green and blue give 127, and alpha 0 gives white whatever the colour.
  for (const Case& c : cases) {
    Dib dib = dib24(Picture{1, 1, c.rgba});
    EXPECT_EQ(std::vector<uint8_t>(dib.bits.begin(), dib.bits.begin() + 3), c.bgr);
  }
}

TEST(LabelSize, TenthsAndDevicePixels) {
  // Tenths are rounded to the nearest (57.45 → 574.5 → 575, 0.04 → 0) and capped at 32767.
  EXPECT_EQ(tenthsOfMillimetre(57.45), 575);
  EXPECT_EQ(tenthsOfMillimetre(100), 1000);
  EXPECT_EQ(tenthsOfMillimetre(0.04), 0);
  EXPECT_EQ(tenthsOfMillimetre(3276.7), 32767);
  EXPECT_EQ(tenthsOfMillimetre(5000), 32767);  // clamped rather than wrapped negative
  // Dots are mm / 25.4 × dpi rounded: 100 mm at 203 is 799.2 → 799, 50 mm is 399.6 → 400, and at
  // 300 dpi 1181.1 → 1181 and 590.6 → 591.
  EXPECT_EQ(devicePixels(100, 203), 799);
  EXPECT_EQ(devicePixels(50, 203), 400);
  EXPECT_EQ(devicePixels(100, 300), 1181);
  EXPECT_EQ(devicePixels(50, 300), 591);
}

// A picture stretched while it is decoded gives the same dots as one decoded whole and
// stretched by the driver, at any size and offset.
TEST(Png, StretchingWhileDecodingDrawsTheSameDots) {
  const uint32_t w = 53, h = 41;
  std::vector<uint8_t> rgba(size_t(w) * h * 4);
  // Every byte, alpha included, gets a varied value, so a wrong scale, blend or byte order shows
  // up.
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 131 + i / 7);
  std::string png = test::encodePng(w, h, 6, 8, rgba);
  Dib whole = dib24(decodePng(png).value());
  struct Case {
    int32_t width, height, x, y;
  } cases[] = {{20, 10, 0, 0}, {37, 29, -3, -2}, {53, 41, 0, 0}, {7, 40, -1, 0}, {1, 1, 0, 0}};
  // Negative offsets push the picture partly off the page, and 53 × 41 is the picture's own size.
  for (const Case& c : cases) {
    Result<Dib> scaled = decodeDibAtSize(png, c.width, c.height);
    ASSERT_FALSE(scaled.failed());
    // Both pages start white; one is drawn from the picture decoded whole, the other from the one
    // decoded at size, and they must end byte for byte equal.
    std::vector<uint8_t> expected(size_t(c.width) * c.height * 3, 0xFF), drawn = expected;
    // An 8-bit RGB page exactly the target size, rows of 3 bytes a pixel with no padding.
    RasterPage page{RasterPage::Colour::Rgb, 8,
                    uint32_t(c.width),       uint32_t(c.height),
                    uint32_t(c.width) * 3,   expected.data()};
    stretchOnto(page, c.x, c.y, c.width, c.height, whole.bits, whole.header);
    page.pixels = drawn.data();
    stretchOnto(page, c.x, c.y, c.width, c.height, scaled.value().bits, scaled.value().header);
    EXPECT_EQ(drawn, expected) << c.width << "x" << c.height;
  }
  std::string damaged = png;
  // 14 from the end is in the data chunk's checksum, so decoding at size refuses damage just as
  // decodePng does.
  damaged[damaged.size() - 14] ^= 1;
  EXPECT_TRUE(decodeDibAtSize(damaged, 20, 10).failed());
}

}  // namespace
}  // namespace tw
