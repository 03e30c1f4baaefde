#pragma once

#include <string>
#include <vector>

#include "platform/picture_driver.h"

namespace bench {

// A 203 dpi picture driver that takes every page and keeps none of it; only a checksum of
// what it was given, so the work cannot be optimised away.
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
  void stretchBitmap(Device, int32_t, int32_t, int32_t, int32_t, const std::vector<uint8_t>& bits,
                     const tw::bitmapInfoHeader&) override {
    if (!bits.empty()) checksum += bits[bits.size() / 2];
  }

  unsigned checksum = 0;
};

}  // namespace bench
