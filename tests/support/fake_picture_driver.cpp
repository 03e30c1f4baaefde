/*
 * Stands in for the picture driver in tests. Every call except caps appends a line such as
 * "openPrinter Zebra" or "startPage" to `calls`, and stretchBitmap also keeps a copy of each
 * bitmap in `drawings`. Failures come from the public fields a test sets beforehand. Each method
 * takes `mutex`, so a test may read the log while another thread prints, and takeCalls hands the
 * log over and empties it.
 */
#include "tests/support/fake_picture_driver.h"

#include <algorithm>

namespace tw::test {

// Succeeds only for a name listed in `printers` (by default just "Zebra"), and always with the
// same handle; the attempt is logged either way.
Result<PictureDriver::Printer> FakePictureDriver::openPrinter(const std::string& name) {
  std::lock_guard lock(mutex);
  calls.push_back("openPrinter " + name);
  if (std::find(printers.begin(), printers.end(), name) == printers.end()) {
    return Error("The printer name is invalid.");
  }
  return Printer{1};
}

void FakePictureDriver::closePrinter(Printer) {
  std::lock_guard lock(mutex);
  calls.push_back("closePrinter");
}

// Logs before failing, so a failed read still shows in the log; on success the settings are four
// zero bytes, whatever the printer or name.
Result<std::vector<uint8_t>> FakePictureDriver::readSettings(Printer, const std::string&) {
  std::lock_guard lock(mutex);
  calls.push_back("readSettings");
  if (failReadSettings) return Error("no settings");
  return std::vector<uint8_t>(4, 0);
}

// Leaves the settings untouched and only logs the size, so tenths 400 and 600 log as "setLabelSize
// 400x600".
void FakePictureDriver::setLabelSize(std::vector<uint8_t>&, int16_t widthTenths,
                                     int16_t lengthTenths) {
  std::lock_guard lock(mutex);
  calls.push_back("setLabelSize " + std::to_string(widthTenths) + "x" +
                  std::to_string(lengthTenths));
}

void FakePictureDriver::mergeSettings(Printer, const std::string&, std::vector<uint8_t>&) {
  std::lock_guard lock(mutex);
  calls.push_back("mergeSettings");
}

Result<PictureDriver::Device> FakePictureDriver::createDevice(const std::string& name,
                                                              const std::vector<uint8_t>&) {
  std::lock_guard lock(mutex);
  calls.push_back("createDevice " + name);
  if (failCreateDevice) return Error("no device");
  return Device{2};
}

// Not logged; returns the same `deviceCaps` for every device handle.
DeviceCaps FakePictureDriver::caps(Device) {
  std::lock_guard lock(mutex);
  return deviceCaps;
}

void FakePictureDriver::deleteDevice(Device) {
  std::lock_guard lock(mutex);
  calls.push_back("deleteDevice");
}

// An empty `startDocError` means success; any other text becomes the error message.
Error FakePictureDriver::startDoc(Device, const std::string& title) {
  std::lock_guard lock(mutex);
  calls.push_back("startDoc " + title);
  return startDocError.empty() ? ok() : Error(startDocError);
}

void FakePictureDriver::endDoc(Device) {
  std::lock_guard lock(mutex);
  calls.push_back("endDoc");
}

void FakePictureDriver::abortDoc(Device) {
  std::lock_guard lock(mutex);
  calls.push_back("abortDoc");
}

// The counter runs across every document of this driver and is never reset. With failStartPageAt
// 2, the first call succeeds, the second fails and the third succeeds again; 0 never matches a
// counter that starts at 1.
bool FakePictureDriver::startPage(Device) {
  std::lock_guard lock(mutex);
  calls.push_back("startPage");
  return ++pagesStarted_ != failStartPageAt;
}

bool FakePictureDriver::endPage(Device) {
  std::lock_guard lock(mutex);
  calls.push_back("endPage");
  return ++pagesEnded_ != failEndPageAt;
}

void FakePictureDriver::stretchBitmap(Device, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const std::vector<uint8_t>& bits,
                                      const bitmapInfoHeader& header) {
  std::lock_guard lock(mutex);
  // The log shows the bitmap size with Height negated, so a header of Width 812 and Height -406
  // logs as "draw 812x406", followed by the placement and the drawn size.
  calls.push_back("draw " + std::to_string(header.Width) + "x" + std::to_string(-header.Height) +
                  " at " + std::to_string(x) + "," + std::to_string(y) + " as " +
                  std::to_string(width) + "x" + std::to_string(height));
  drawings.push_back({x, y, width, height, bits, header});
}

// Returns the log so far and leaves it empty, so each check sees only the calls since the previous
// one.
std::vector<std::string> FakePictureDriver::takeCalls() {
  std::lock_guard lock(mutex);
  return std::exchange(calls, {});
}

}  // namespace tw::test
