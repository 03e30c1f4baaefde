#include "core/printing/picture_printing.h"

#include "core/base/format.h"
#include "core/printing/picture.h"
#include "core/printing/raster.h"
#include "core/printing/raw_spooling.h"
#include "platform/picture_driver.h"

namespace tw {

namespace {

// The picture ready to be stretched to width x height: a picture of more pixels than that is
// stretched while it is decoded, row by row, so its memory follows the label, not the
// picture's own size; a smaller one is left for the driver to stretch.
Result<Dib> pictureAt(const std::string& png, int32_t width, int32_t height) {
  uint32_t w = 0, h = 0;
  if (width > 0 && height > 0 && pngSize(png, &w, &h) &&
      uint64_t(w) * h > uint64_t(width) * uint64_t(height)) {
    return decodeDibAtSize(png, width, height);
  }
  Result<Picture> picture = decodePng(png);
  if (picture.failed()) return picture.error();
  return dib24(picture.value());
}

// Draws every page; the document is already started.
Error printPages(PictureDriver& driver, PictureDriver::Device device,
                 const std::vector<std::string>& pictures, int64_t copies, const DeviceCaps& caps,
                 int32_t width, int32_t height) {
  for (int64_t copy = 0; copy < copies; ++copy) {
    for (size_t i = 0; i < pictures.size(); ++i) {
      Result<Dib> dib = pictureAt(pictures[i], width, height);
      if (dib.failed()) return Error(Sprintf("picture %d could not be read", i + 1));
      if (!driver.startPage(device)) return Error("the printer stopped the job");
      // At (-offset) the picture starts at the paper's corner, not the printable area's.
      if (std::optional<RasterPage> page = driver.rasterPage(device)) {
        stretchOnto(*page, -caps.offsetX, -caps.offsetY, width, height, dib.value().bits,
                    dib.value().header);
      } else {
        driver.stretchBitmap(device, -caps.offsetX, -caps.offsetY, width, height, dib.value().bits,
                             dib.value().header);
      }
      if (!driver.endPage(device)) return Error("the printer stopped the job");
    }
  }
  return ok();
}

}  // namespace

Error sysPrintImages(PictureDriver& driver, const std::string& printer,
                     const std::vector<std::string>& pictures, int64_t copies,
                     const std::string& title, double widthMM, double heightMM) {
  Result<PictureDriver::Printer> opened = driver.openPrinter(printer);
  if (opened.failed()) return notOpened(printer, opened.error());
  PictureDriver::Printer handle = opened.value();
  Error result = [&]() -> Error {
    Result<std::vector<uint8_t>> settings = driver.readSettings(handle, printer);
    if (settings.failed()) return Error("could not read the printer settings");
    driver.setLabelSize(settings.value(), tenthsOfMillimetre(widthMM),
                        tenthsOfMillimetre(heightMM));
    driver.mergeSettings(handle, printer, settings.value());

    Result<PictureDriver::Device> device = driver.createDevice(printer, settings.value());
    if (device.failed()) return Error("could not open the printer driver");
    PictureDriver::Device dc = device.value();
    Error printed = [&]() -> Error {
      DeviceCaps caps = driver.caps(dc);
      if (caps.dpiX < 1 || caps.dpiY < 1) return Error("the printer driver gave no resolution");
      int32_t width = devicePixels(widthMM, caps.dpiX);
      int32_t height = devicePixels(heightMM, caps.dpiY);
      if (Error e = driver.startDoc(dc, title)) {
        return Error(Sprintf("the printer refused the job: %v", e));
      }
      Error pages = printPages(driver, dc, pictures, copies, caps, width, height);
      if (pages) {
        driver.abortDoc(dc);  // discards the whole document, earlier pages included
      } else {
        driver.endDoc(dc);
      }
      return pages;
    }();
    driver.deleteDevice(dc);
    return printed;
  }();
  driver.closePrinter(handle);
  return result;
}

}  // namespace tw
