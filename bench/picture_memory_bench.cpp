// A picture's memory follows the label, not the picture's claim: the peak resident memory
// above the start of (a) a 29-byte PNG header that claims 2560 x 20039 pixels, and (b) a
// valid 7700 x 7700 picture (compressed to a few KB), each printed on a 100 x 150 mm label
// at 203 dpi through a driver that discards the pages. Each runs in a fresh process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/discarding_driver.h"
#include "bench/png_write.h"
#include "core/printing/picture_printing.h"

namespace {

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
    bench::DiscardingDriver driver;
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
  std::string claim = bench::pngHeaderOnly(2560, 20039);
  std::string big = bench::compressedPng(7700, 7700, [](uint32_t, uint8_t* row) {
    std::fill(row, row + 7700 * 4, uint8_t(0x80));  // grey, half transparent
  });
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
