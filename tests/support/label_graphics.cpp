/*
 * Turns label printer streams back into pictures for tests. zplGraphics finds each ~DG download,
 * expands ZPL's compressed hex into full rows of hex digits, then unpacks each byte into eight
 * dots, with a 1 bit as black. eplGraphic paints every GW block into one shared page, where a 0
 * bit is black, placing rows by the block's y and shifting columns by its x. Both fill a Bitmap,
 * whose blackShare measures the black in a rectangle.
 */
#include "tests/support/label_graphics.h"

#include <cstdlib>

namespace tw::test {

namespace {

// Appends the byte's bits, most significant first, each one true when it equals the bit value that
// prints.
void appendBits(std::vector<bool>& row, uint8_t byte, bool oneIsBlack) {
  for (int bit = 7; bit >= 0; --bit) row.push_back(((byte >> bit) & 1) == (oneIsBlack ? 1 : 0));
}

// Only digits and upper-case A to F count; anything else gives -1, which the ZPL loop takes as a
// non-data character.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// The rectangle is half-open, x0 ≤ x < x1 and y0 ≤ y < y1. A 4 × 2 area holding 2 black dots gives
// 0.25, and an empty area gives 0 instead of dividing by zero.
double Bitmap::blackShare(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const {
  size_t black = 0, all = 0;
  for (uint32_t y = y0; y < y1; ++y) {
    for (uint32_t x = x0; x < x1; ++x, ++all) black += dots[y][x];
  }
  return all ? double(black) / double(all) : 0;
}

std::vector<Bitmap> zplGraphics(const std::string& s) {
  std::vector<Bitmap> graphics;
  size_t pos = 0;
  while ((pos = s.find("~DG", pos)) != std::string::npos) {
    // ~DGname,total bytes,bytes per row,data
    size_t c1 = s.find(',', pos), c2 = s.find(',', c1 + 1), c3 = s.find(',', c2 + 1);
    size_t total = std::strtoul(s.c_str() + c1 + 1, nullptr, 10);
    size_t perRow = std::strtoul(s.c_str() + c2 + 1, nullptr, 10);
    // 300 bytes at 10 per row give 30 rows of 20 hex digits each, 80 dots wide.
    size_t digitsPerRow = perRow * 2, rows = perRow ? total / perRow : 0;
    std::vector<std::string> hexRows;
    std::string current;
    int repeat = 0;
    size_t i = c3 + 1;
    for (; i < s.size() && hexRows.size() < rows; ++i) {
      char c = s[i];
      // G to Y count 1 to 19, g to z count 20 to 400 in steps of 20, and the counts add up: "hJF"
      // gives 40 + 4 = 44 F digits.
      if (c >= 'G' && c <= 'Y') {
        repeat += c - 'G' + 1;
      } else if (c >= 'g' && c <= 'z') {
        repeat += 20 * (c - 'g' + 1);
      } else if (hexValue(c) >= 0) {
        current.append(repeat ? repeat : 1, c);
        repeat = 0;
      } else if (c == ',' || c == '!') {
        // A comma pads the rest of the row with 0 (white) and an exclamation mark with F (black).
        current.append(digitsPerRow - current.size(), c == ',' ? '0' : 'F');
      } else if (c == ':') {
        // A colon repeats the previous row, or gives a white row when none has come yet.
        current = hexRows.empty() ? std::string(digitsPerRow, '0') : hexRows.back();
      } else {
        continue;  // line breaks and the like
      }
      // A run that reaches past the row's end is cut by substr and its extra digits are dropped.
      if (current.size() >= digitsPerRow) {
        hexRows.push_back(current.substr(0, digitsPerRow));
        current.clear();
      }
    }
    Bitmap b;
    b.width = static_cast<uint32_t>(perRow * 8);
    b.height = static_cast<uint32_t>(hexRows.size());
    for (const std::string& hex : hexRows) {
      std::vector<bool> row;
      for (size_t k = 0; k + 1 < hex.size(); k += 2) {
        appendBits(row, static_cast<uint8_t>(hexValue(hex[k]) * 16 + hexValue(hex[k + 1])), true);
      }
      b.dots.push_back(std::move(row));
    }
    graphics.push_back(std::move(b));
    // The next search starts where this graphic's data stopped.
    pos = i;
  }
  return graphics;
}

Bitmap eplGraphic(const std::string& s) {
  Bitmap b;
  size_t pos = 0;
  while ((pos = s.find("GW", pos)) != std::string::npos) {
    // GWx,y,bytes per row,rows\n<binary rows>; a 0 bit is a printed dot
    unsigned x = 0, y = 0, perRow = 0, rows = 0;
    if (std::sscanf(s.c_str() + pos, "GW%u,%u,%u,%u", &x, &y, &perRow, &rows) != 4) break;
    size_t data = s.find('\n', pos) + 1;
    // The page is as wide as the widest block: x = 16 with 3 bytes per row gives (2 + 3) × 8 = 40
    // dots.
    b.width = std::max(b.width, (x / 8 + perRow) * 8);
    for (unsigned r = 0; r < rows; ++r) {
      // Rows not reached yet are added empty and stay white until they are filled or padded at the
      // end.
      if (b.dots.size() < y + r + 1) b.dots.resize(y + r + 1);
      std::vector<bool>& row = b.dots[y + r];
      // The first x dots of the row are white, ahead of the block's bits.
      row.assign(x, false);
      for (unsigned k = 0; k < perRow; ++k) {
        appendBits(row, static_cast<uint8_t>(s[data + r * perRow + k]), false);
      }
    }
    pos = data + size_t(rows) * perRow;
  }
  b.height = static_cast<uint32_t>(b.dots.size());
  // Pads every row to the page width with white, including rows no block drew.
  for (auto& row : b.dots) row.resize(b.width, false);
  return b;
}

}  // namespace tw::test
