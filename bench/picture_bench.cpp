// Picture printing speed: 100 pages of an 812 x 1218 RGBA label through the whole pipeline
// (decode, blend, convert, draw) to a driver that discards the pages, side by side with
// the bare PNG decode of the same 100 pictures.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/discarding_driver.h"
#include "bench/png_write.h"
#include "core/printing/picture.h"
#include "core/printing/picture_printing.h"

namespace {

using Clock = std::chrono::steady_clock;

// A label-like picture: white with black bars and text-sized blocks, a soft shadow.
std::string labelPng() {
  const uint32_t w = 812, h = 1218;
  return bench::filteredPng(w, h, [](uint32_t y, uint8_t* row) {
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* p = row + size_t(x) * 4;
      bool barcode = y > 800 && y < 1100 && ((x * 7 + x / 3) % 11) < 5;
      bool text = y > 100 && y < 700 && (x / 6 + y / 14) % 3 == 0 && (y % 14) < 10;
      uint8_t v = (barcode || text) ? 0 : 255;
      p[0] = p[1] = p[2] = v;
      p[3] = (x > 780 || y > 1190) ? 90 : 255;
    }
  });
}

long peakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

}  // namespace

int main() {
  std::string png = labelPng();
  bench::DiscardingDriver driver;

  // A short job first: the peak memory of 100 pages must not exceed it.
  std::vector<std::string> ten(10, png), hundred(100, png);
  if (tw::sysPrintImages(driver, "Bench", ten, 1, "t", 100, 150)) return 1;
  long peakTen = peakKiB();

  auto start = Clock::now();
  for (const std::string& p : hundred) {
    if (tw::decodePng(p).failed()) return 1;
  }
  double decodeSecs = seconds(start);

  start = Clock::now();
  if (tw::sysPrintImages(driver, "Bench", hundred, 1, "t", 100, 150)) return 1;
  double pipelineSecs = seconds(start);
  long peakHundred = peakKiB();

  std::printf("PNG %zu KiB, 812 x 1218 RGBA\n", png.size() / 1024);
  std::printf("bare decode of 100 pictures: %.0f ms\n", decodeSecs * 1000);
  std::printf("100 pages through the pipeline: %.0f ms, %.1f pages/s, ratio %.2f\n",
              pipelineSecs * 1000, 100 / pipelineSecs, pipelineSecs / decodeSecs);
  std::printf("peak RSS after 10 pages %.1f MiB, after 100 pages %.1f MiB\n", peakTen / 1024.0,
              peakHundred / 1024.0);
  return driver.checksum == 12345 ? 2 : 0;  // keeps the drawing from being optimised away
}
