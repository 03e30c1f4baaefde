/*
 * Declares the recording picture driver. A test sets its public fields before use to pick printer
 * names, device capabilities and which step fails, then reads `calls` and `drawings` afterwards.
 */
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/picture_driver.h"

namespace tw::test {

// A driver in memory that records every call and every drawn page, and fails where a test
// asks it to.
class FakePictureDriver : public PictureDriver {
 public:
  // One stretchBitmap call: where and how large it was drawn, plus copies of its pixel bytes and
  // header.
  struct Drawing {
    int32_t x, y, width, height;
    std::vector<uint8_t> bits;
    bitmapInfoHeader header;
  };

  Result<Printer> openPrinter(const std::string& name) override;
  void closePrinter(Printer printer) override;
  Result<std::vector<uint8_t>> readSettings(Printer printer, const std::string& name) override;
  void setLabelSize(std::vector<uint8_t>& settings, int16_t widthTenths,
                    int16_t lengthTenths) override;
  void mergeSettings(Printer printer, const std::string& name,
                     std::vector<uint8_t>& settings) override;
  Result<Device> createDevice(const std::string& name,
                              const std::vector<uint8_t>& settings) override;
  DeviceCaps caps(Device device) override;
  void deleteDevice(Device device) override;
  Error startDoc(Device device, const std::string& title) override;
  void endDoc(Device device) override;
  void abortDoc(Device device) override;
  bool startPage(Device device) override;
  bool endPage(Device device) override;
  void stretchBitmap(Device device, int32_t x, int32_t y, int32_t width, int32_t height,
                     const std::vector<uint8_t>& bits, const bitmapInfoHeader& header) override;

  std::vector<std::string> takeCalls();

  // Taken by every override; a test reading `calls` or `drawings` while printing goes on should
  // take it too.
  std::mutex mutex;
  // Names openPrinter accepts; any other name fails.
  std::vector<std::string> printers = {"Zebra"};
  DeviceCaps deviceCaps{203, 203, 0, 0};
  bool failReadSettings = false;
  bool failCreateDevice = false;
  // Empty: startDoc succeeds; otherwise it fails with this text.
  std::string startDocError;
  int failStartPageAt = 0;  // the n-th page (from 1) fails to start; 0: none
  // Same rule as failStartPageAt, counted over endPage calls.
  int failEndPageAt = 0;
  std::vector<Drawing> drawings;
  std::vector<std::string> calls;

 private:
  // Counts of startPage and endPage calls so far, never reset.
  int pagesStarted_ = 0, pagesEnded_ = 0;
};

}  // namespace tw::test
