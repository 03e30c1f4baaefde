// The Windows picture driver: the printer driver's settings record (DEVMODEW) and a GDI
// device context, through winspool.drv and gdi32.dll bound on first use.
#include <windows.h>

#include <cstddef>
#include <cstring>

#include "platform/picture_driver.h"
#include "platform/windows_text.h"
#include "platform/winspool_windows.h"

namespace tw {

namespace {

using win::gdi;
using win::winspool;

// stretchBitmap copies the header byte for byte into BITMAPINFO's header, so both layouts must
// have the same size.
static_assert(sizeof(bitmapInfoHeader) == sizeof(BITMAPINFOHEADER));
// startDoc sets cbSize from sizeof(DOCINFOW), so the build is held to the 64-bit layout of that
// record.
static_assert(sizeof(DOCINFOW) == 40, "the 64-bit DOCINFOW layout");

// The fixed public part of DEVMODEW that a driver's record must hold.
constexpr size_t kPublicDevmode = offsetof(DEVMODEW, dmPaperWidth) + sizeof(short);

// Each handle is a Windows handle carried in a uint64_t: a Printer is the HANDLE from
// OpenPrinterW, a Device is the HDC from CreateDCW, and the settings record is the driver's
// DEVMODEW as raw bytes.
class GdiPictureDriver final : public PictureDriver {
 public:
  Result<Printer> openPrinter(const std::string& name) override {
    // winspool.drv and gdi32.dll are bound on first use; if either failed to bind, no printer is
    // opened and the error reads as a missing procedure.
    if (!winspool().loaded || !gdi().loaded) return Error(win::systemMessage(ERROR_PROC_NOT_FOUND));
    bool ok = true;
    std::wstring wide = win::u16(name, &ok);
    HANDLE printer = nullptr;
    // A name that fails conversion to UTF-16 is passed as null instead of in its partly converted
    // form.
    if (!winspool().OpenPrinterW(ok ? wide.data() : nullptr, &printer, nullptr)) {
      return Error(win::systemMessage(GetLastError()));
    }
    return reinterpret_cast<Printer>(printer);
  }

  void closePrinter(Printer printer) override {
    winspool().ClosePrinter(reinterpret_cast<HANDLE>(printer));
  }

  Result<std::vector<uint8_t>> readSettings(Printer printer, const std::string& name) override {
    std::wstring device = win::u16(name);
    HANDLE h = reinterpret_cast<HANDLE>(printer);
    // With no buffers and no mode flags, the call returns the record's full size in bytes, the
    // public part plus the driver's private part.
    LONG size = winspool().DocumentPropertiesW(nullptr, h, device.data(), nullptr, nullptr, 0);
    if (size <= 0) return Error("no settings size");
    // A record shorter than the public part cannot hold the label size.
    if (static_cast<size_t>(size) < kPublicDevmode) return Error("settings record too short");
    std::vector<uint8_t> settings(static_cast<size_t>(size));
    // The second call, with DM_OUT_BUFFER, fills the buffer sized by the first call with the
    // driver's current settings.
    if (winspool().DocumentPropertiesW(nullptr, h, device.data(),
                                       reinterpret_cast<DEVMODEW*>(settings.data()), nullptr,
                                       DM_OUT_BUFFER) < 0) {
      return Error("settings not filled");
    }
    return settings;
  }

  void setLabelSize(std::vector<uint8_t>& settings, int16_t widthTenths,
                    int16_t lengthTenths) override {
    // This writes into the public part, which readSettings checked is present; each field is also
    // flagged in dmFields so the driver takes it. A 50 x 30 mm label arrives as width 500 and
    // length 300.
    auto* dm = reinterpret_cast<DEVMODEW*>(settings.data());
    dm->dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    dm->dmPaperSize = DMPAPER_USER;
    dm->dmPaperLength = lengthTenths;
    dm->dmPaperWidth = widthTenths;
  }

  void mergeSettings(Printer printer, const std::string& name,
                     std::vector<uint8_t>& settings) override {
    std::wstring device = win::u16(name);
    auto* dm = reinterpret_cast<DEVMODEW*>(settings.data());
    // The same buffer is input and output, so the driver's merged and adjusted values replace the
    // record in place.
    winspool().DocumentPropertiesW(nullptr, reinterpret_cast<HANDLE>(printer), device.data(), dm,
                                   dm, DM_IN_BUFFER | DM_OUT_BUFFER);  // result not examined
  }

  Result<Device> createDevice(const std::string& name,
                              const std::vector<uint8_t>& settings) override {
    std::wstring device = win::u16(name);
    HDC dc = gdi().CreateDCW(L"WINSPOOL", device.c_str(), nullptr,
                             reinterpret_cast<const DEVMODEW*>(settings.data()));
    if (!dc) return Error(win::systemMessage(GetLastError()));
    return reinterpret_cast<Device>(dc);
  }

  DeviceCaps caps(Device device) override {
    HDC dc = reinterpret_cast<HDC>(device);
    // Resolution is in dots per inch; the physical offsets are the unprintable margin in device
    // pixels.
    return DeviceCaps{gdi().GetDeviceCaps(dc, LOGPIXELSX), gdi().GetDeviceCaps(dc, LOGPIXELSY),
                      gdi().GetDeviceCaps(dc, PHYSICALOFFSETX),
                      gdi().GetDeviceCaps(dc, PHYSICALOFFSETY)};
  }

  void deleteDevice(Device device) override { gdi().DeleteDC(reinterpret_cast<HDC>(device)); }

  Error startDoc(Device device, const std::string& title) override {
    HDC dc = reinterpret_cast<HDC>(device);
    std::wstring name = win::u16(title);
    DOCINFOW doc{};
    doc.cbSize = sizeof(DOCINFOW);
    doc.lpszDocName = name.c_str();
    if (gdi().StartDocW(dc, &doc) <= 0) return Error(win::systemMessage(GetLastError()));
    // COLORONCOLOR drops rows and columns without blending them, which gives the nearest-neighbour
    // stretch; it is set once on the DC for the whole document.
    gdi().SetStretchBltMode(dc, COLORONCOLOR);
    return ok();
  }

  void endDoc(Device device) override { gdi().EndDoc(reinterpret_cast<HDC>(device)); }
  void abortDoc(Device device) override { gdi().AbortDoc(reinterpret_cast<HDC>(device)); }
  bool startPage(Device device) override {
    return gdi().StartPage(reinterpret_cast<HDC>(device)) > 0;
  }
  bool endPage(Device device) override { return gdi().EndPage(reinterpret_cast<HDC>(device)) > 0; }

  void stretchBitmap(Device device, int32_t x, int32_t y, int32_t width, int32_t height,
                     const std::vector<uint8_t>& bits, const bitmapInfoHeader& header) override {
    BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, &header, sizeof header);
    // The source is the whole bitmap; its height is negated because top-first rows are stored with
    // a negative height, so a header Height of -200 gives a source height of 200.
    gdi().StretchDIBits(reinterpret_cast<HDC>(device), x, y, width, height, 0, 0, header.Width,
                        -header.Height, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
};

}  // namespace

PictureDriver& realPictureDriver() {
  // One driver per process, made on the first call.
  static GdiPictureDriver driver;
  return driver;
}

}  // namespace tw
