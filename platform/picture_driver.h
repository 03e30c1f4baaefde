#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

// The bitmap header handed to the driver with the pixel bytes (the BITMAPINFOHEADER
// layout): rows top first (negative height), 24-bit blue-green-red, no colour table.
struct bitmapInfoHeader {
  uint32_t Size = 40;
  int32_t Width = 0;
  int32_t Height = 0;
  uint16_t Planes = 1;
  uint16_t BitCount = 24;
  uint32_t Compression = 0;
  uint32_t SizeImage = 0;
  int32_t XPelsPerMeter = 0;
  int32_t YPelsPerMeter = 0;
  uint32_t ClrUsed = 0;
  uint32_t ClrImportant = 0;
};

// What the device reports, in device pixels.
struct DeviceCaps {
  int32_t dpiX = 0, dpiY = 0;        // resolution
  int32_t offsetX = 0, offsetY = 0;  // unprintable margin at the paper's top-left corner
};

// A page as a raster driver (a CUPS raster job) wants it: the driver's pixel format and the
// page's bytes, blank paper to begin with. Valid from startPage until endPage.
struct RasterPage {
  enum class Colour {
    Black,  // one channel of ink: 0 is paper (1 bit: a set bit is a dot)
    White,  // one channel of light: 0 is ink (1 bit: a set bit is paper)
    Rgb,    // red, green, blue bytes
  };
  Colour colour = Colour::Black;
  uint32_t bitsPerColour = 1;  // 1 or 8; RGB: 8
  uint32_t width = 0, height = 0, bytesPerLine = 0;
  uint8_t* pixels = nullptr;
};

// A printer driver, cut down to the drawing steps picture printing needs (GDI on Windows,
// a CUPS raster job on Linux). Each call stands for one driver operation; the logic around
// them (sizes, placement, page order, closing order, the user's messages) is written once,
// in core/printing.
class PictureDriver {
 public:
  using Printer = uint64_t;
  using Device = uint64_t;

  virtual ~PictureDriver() = default;

  virtual Result<Printer> openPrinter(const std::string& name) = 0;
  virtual void closePrinter(Printer printer) = 0;

  // The driver's settings record for the printer; failure: it could not be read.
  virtual Result<std::vector<uint8_t>> readSettings(Printer printer, const std::string& name) = 0;
  // Writes the label size (tenths of a millimetre) into the record, portrait, user size.
  virtual void setLabelSize(std::vector<uint8_t>& settings, int16_t widthTenths,
                            int16_t lengthTenths) = 0;
  // Lets the driver merge and validate the changed record; its result is not examined.
  virtual void mergeSettings(Printer printer, const std::string& name,
                             std::vector<uint8_t>& settings) = 0;

  // A device context for the printer with these settings; failure: none could be made.
  virtual Result<Device> createDevice(const std::string& name,
                                      const std::vector<uint8_t>& settings) = 0;
  virtual DeviceCaps caps(Device device) = 0;
  virtual void deleteDevice(Device device) = 0;

  virtual Error startDoc(Device device, const std::string& title) = 0;
  virtual void endDoc(Device device) = 0;
  virtual void abortDoc(Device device) = 0;
  virtual bool startPage(Device device) = 0;
  virtual bool endPage(Device device) = 0;
  // Drivers draw a page one of two ways. A raster driver hands out the started page, and the
  // printing layer stretches the picture onto it; a drawing driver (GDI) has no such page
  // and stretches the bitmap itself onto the destination rectangle (nearest neighbour).
  virtual std::optional<RasterPage> rasterPage(Device) { return std::nullopt; }
  virtual void stretchBitmap(Device, int32_t /*x*/, int32_t /*y*/, int32_t /*width*/,
                             int32_t /*height*/, const std::vector<uint8_t>& /*bits*/,
                             const bitmapInfoHeader& /*header*/) {}
};

// The driver of the system the program was built for.
PictureDriver& realPictureDriver();

}  // namespace tw
