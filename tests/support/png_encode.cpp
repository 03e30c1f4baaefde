/*
 * Builds PNG files byte by byte for tests. encodePng checks the colour type and the pixel count,
 * then writes the signature, an IHDR chunk, the optional gAMA, PLTE and tRNS chunks, and one IDAT.
 * The IDAT holds every row behind a filter byte of 0, wrapped by zlibStored into stored deflate
 * blocks with an Adler-32 checksum. chunk frames each chunk with its length and a CRC-32. solidPng
 * fills an RGBA buffer and hands it to encodePng.
 */
#include "tests/support/png_encode.h"

#include <algorithm>
#include <boost/crc.hpp>
#include <cmath>
#include <stdexcept>

// A plain PNG writer for tests on every system: the picture data goes into stored (not
// compressed) deflate blocks, which every decoder reads.
namespace tw::test {

namespace {

// Writes big-endian, as every PNG integer is.
void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  size_t start = png.size();
  png += type;
  png += data;
  boost::crc_32_type crc;
  // The CRC covers the chunk type and data, but not the length word.
  crc.process_bytes(png.data() + start, png.size() - start);
  put32(png, crc.checksum());
}

std::string zlibStored(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t at = 0;
  // A do-while, so that empty data still gets one final, empty block.
  do {
    // A stored block holds at most 65535 bytes.
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    bool last = at + n == raw.size();
    z.push_back(last ? 1 : 0);
    z.push_back(char(n & 0xFF));
    z.push_back(char(n >> 8));
    // LEN is followed by its one's complement, both little-endian.
    z.push_back(char(~n & 0xFF));
    z.push_back(char((~n >> 8) & 0xFF));
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 over the uncompressed data, appended big-endian after the blocks.
  uint32_t a = 1, b = 0;
  for (char c : raw) {
    a = (a + uint8_t(c)) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, (b << 16) | a);
  return z;
}

}  // namespace

std::string encodePng(uint32_t width, uint32_t height, uint8_t colourType, uint8_t bitDepth,
                      const std::vector<uint8_t>& pixels, const PngExtras& extras) {
  // Channels per PNG colour type, indexed by the type. Types 1 and 5 do not exist, so they hold 0
  // and are rejected.
  static const int kChannels[] = {1, 0, 3, 1, 2, 0, 4};
  if (colourType > 6 || kChannels[colourType] == 0) throw std::runtime_error("bad colour type");
  // Rows are packed and rounded up to whole bytes: 10 palette pixels at 1 bit are (10 + 7) / 8 = 2
  // bytes.
  size_t rowBytes = (size_t(width) * kChannels[colourType] * bitDepth + 7) / 8;
  if (pixels.size() < rowBytes * height) throw std::runtime_error("too few pixels");

  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  ihdr += {char(bitDepth), char(colourType), 0, 0, 0};
  chunk(png, "IHDR", ihdr);
  if (extras.gamma > 0) {
    std::string gama;
    // Stored as gamma × 100000, so 0.45455 becomes 45455.
    put32(gama, static_cast<uint32_t>(std::lround(extras.gamma * 100000)));
    chunk(png, "gAMA", gama);
  }
  if (!extras.paletteRgb.empty()) {
    chunk(png, "PLTE", std::string(extras.paletteRgb.begin(), extras.paletteRgb.end()));
  }
  // Palette alpha wins when both are given. The grey value goes out as two big-endian bytes.
  if (!extras.paletteAlpha.empty()) {
    chunk(png, "tRNS", std::string(extras.paletteAlpha.begin(), extras.paletteAlpha.end()));
  } else if (extras.transparentGrey >= 0) {
    std::string grey;
    grey.push_back(char(extras.transparentGrey >> 8));
    grey.push_back(char(extras.transparentGrey & 0xFF));
    chunk(png, "tRNS", grey);
  }
  std::string raw;
  raw.reserve((rowBytes + 1) * height);
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    size_t at = raw.size();
    raw.append(reinterpret_cast<const char*>(pixels.data()) + y * rowBytes, rowBytes);
    // 16-bit samples come in host order (little-endian here); a PNG holds them big-endian.
    if (bitDepth == 16) {
      // Swaps the two bytes of each sample in place, within this row only.
      for (size_t i = at; i + 1 < raw.size(); i += 2) std::swap(raw[i], raw[i + 1]);
    }
  }
  chunk(png, "IDAT", zlibStored(raw));
  chunk(png, "IEND", "");
  return png;
}

std::string solidPng(uint32_t width, uint32_t height, uint32_t rgba) {
  // Bytes come from rgba high to low, so 0x000000FF is black with full alpha.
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
