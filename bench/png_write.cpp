/*
 * Builds PNG files in memory for the benchmarks in three ways. The first is by hand with zlib:
 * rows with filter type 0 go into a single IDAT chunk. The second hands a whole pixel buffer to
 * libspng. The third writes only the signature and the start of the header. The hand-built paths
 * share start, which writes the signature and the IHDR chunk. They also share chunk, which frames
 * each chunk as its length, type, data and a CRC-32 over type plus data.
 */
#include "bench/png_write.h"

#include <spng.h>
#include <zlib.h>

#include <cstdlib>

#include <vector>

namespace bench {

namespace {

void put32(std::string& out, uint32_t v) {
  // PNG integers are big-endian, so 812 (0x32C) is written as the bytes 00 00 03 2C.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  std::string body = type + data;
  png += body;
  put32(png, static_cast<uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string start(uint32_t width, uint32_t height) {
  std::string ihdr;
  put32(ihdr, width);
  put32(ihdr, height);
  // The five bytes are bit depth 8, colour type 6 (RGBA), and compression, filter and interlace
  // methods all 0.
  ihdr += {8, 6, 0, 0, 0};  // 8-bit RGBA, not interlaced
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  return png;
}

}  // namespace

std::string compressedPng(uint32_t width, uint32_t height,
                          const std::function<void(uint32_t y, uint8_t* rgba)>& row) {
  std::string png = start(width, height), idat;
  z_stream z{};
  deflateInit(&z, 6);
  // A scanline is one filter byte plus width × 4 pixel bytes, so a width of 7700 gives 30,801
  // bytes. The 64 KiB output buffer is reused for every deflate call.
  std::vector<uint8_t> line(1 + size_t(width) * 4), out(1 << 16);
  for (uint32_t y = 0; y < height; ++y) {
    line[0] = 0;  // no filter
    row(y, line.data() + 1);
    z.next_in = line.data();
    z.avail_in = uInt(line.size());
    // Z_FINISH is passed only with the last row, so deflate ends the stream there. Earlier rows
    // may stay buffered inside zlib.
    int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled output buffer (avail_out of 0) means deflate may have more to give, so
    // the loop drains it again.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  chunk(png, "IDAT", idat);
  chunk(png, "IEND", "");
  return png;
}

std::string filteredPng(uint32_t width, uint32_t height,
                        const std::function<void(uint32_t y, uint8_t* rgba)>& row) {
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  for (uint32_t y = 0; y < height; ++y) row(y, pixels.data() + size_t(y) * width * 4);
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
  spng_ihdr ihdr{};
  ihdr.width = width;
  ihdr.height = height;
  ihdr.bit_depth = 8;
  ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
  spng_set_ihdr(ctx, &ihdr);
  std::string png;
  if (spng_encode_image(ctx, pixels.data(), pixels.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE) ==
      0) {
    size_t length = 0;
    int error = 0;
    void* buffer = spng_get_png_buffer(ctx, &length, &error);
    if (buffer) png.assign(static_cast<const char*>(buffer), length);
    std::free(buffer);
  }
  spng_ctx_free(ctx);
  return png;
}

std::string pngHeaderOnly(uint32_t width, uint32_t height) {
  // The 8-byte signature plus the IHDR's length (4), type (4) and data (13) make 29 bytes. This
  // stops just before the CRC.
  return start(width, height).substr(0, 29);
}

}  // namespace bench
