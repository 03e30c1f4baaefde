// A picture's memory follows the label, not the picture's claim: the peak resident memory
// above the start of (a) a 29-byte PNG header that claims 2560 x 20039 pixels, and (b) a
// valid 7700 x 7700 picture (compressed to a few KB), each printed on a 100 x 150 mm label
// at 203 dpi through a driver that discards the pages. Each runs in a fresh process.
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "core/printing/picture_printing.h"
#include "platform/picture_driver.h"

namespace {

class DiscardingDriver : public tw::PictureDriver {
 public:
  tw::Result<Printer> openPrinter(const std::string&) override { return Printer{1}; }
  void closePrinter(Printer) override {}
  tw::Result<std::vector<uint8_t>> readSettings(Printer, const std::string&) override {
    return std::vector<uint8_t>(4);
  }
  void setLabelSize(std::vector<uint8_t>&, int16_t, int16_t) override {}
  void mergeSettings(Printer, const std::string&, std::vector<uint8_t>&) override {}
  tw::Result<Device> createDevice(const std::string&, const std::vector<uint8_t>&) override {
    return Device{1};
  }
  tw::DeviceCaps caps(Device) override { return {203, 203, 0, 0}; }
  void deleteDevice(Device) override {}
  tw::Error startDoc(Device, const std::string&) override { return tw::ok(); }
  void endDoc(Device) override {}
  void abortDoc(Device) override {}
  bool startPage(Device) override { return true; }
  bool endPage(Device) override { return true; }
};

void put32(std::string& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
}

void chunk(std::string& png, const char* type, const std::string& data) {
  put32(png, static_cast<uint32_t>(data.size()));
  std::string body = type + data;
  png += body;
  put32(png, static_cast<uint32_t>(
                 crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

std::string header(uint32_t w, uint32_t h) {
  std::string ihdr;
  put32(ihdr, w);
  put32(ihdr, h);
  ihdr += {8, 6, 0, 0, 0};  // 8-bit RGBA
  std::string png = "\x89PNG\r\n\x1a\n";
  chunk(png, "IHDR", ihdr);
  return png;
}

// A grey w x h RGBA picture, compressed a row at a time (never held whole).
std::string bigPng(uint32_t w, uint32_t h) {
  std::string png = header(w, h), idat;
  z_stream z{};
  deflateInit(&z, 9);
  std::vector<uint8_t> row(1 + size_t(w) * 4, 0x80), out(1 << 16);
  row[0] = 0;
  for (uint32_t y = 0; y < h; ++y) {
    z.next_in = row.data();
    z.avail_in = uInt(row.size());
    int flush = y + 1 == h ? Z_FINISH : Z_NO_FLUSH;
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

long statusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  }
  return -1;
}

// Prints the picture in a child process; gives its peak RSS above where it started, in MiB.
double peakAbove(const std::string& png, bool* printed) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    long before = statusKiB("VmHWM:");
    DiscardingDriver driver;
    tw::Error e = tw::sysPrintImages(driver, "Bench", {png}, 1, "t", 100, 150);
    long peak = statusKiB("VmHWM:") - before;
    char result[64];
    int n = std::snprintf(result, sizeof result, "%ld %d", peak, e ? 0 : 1);
    (void)!write(fds[1], result, n);
    _exit(0);
  }
  close(fds[1]);
  char result[64] = {};
  (void)!read(fds[0], result, sizeof result - 1);
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  long peak = 0;
  int ok = 0;
  std::sscanf(result, "%ld %d", &peak, &ok);
  *printed = ok == 1;
  return peak / 1024.0;
}

}  // namespace

int main() {
  std::string claim = header(2560, 20039).substr(0, 29);
  std::string big = bigPng(7700, 7700);
  bool printed = false;
  double claimPeak = peakAbove(claim, &printed);
  std::printf("29-byte header claiming 2560 x 20039: %s, peak %.1f MiB above start (goal <= 16)\n",
              printed ? "printed" : "refused", claimPeak);
  double bigPeak = peakAbove(big, &printed);
  std::printf(
      "7700 x 7700 picture (%zu bytes) on 100 x 150 mm: %s, peak %.1f MiB above start "
      "(goal <= 64)\n",
      big.size(), printed ? "printed" : "refused", bigPeak);
  return 0;
}
