// The Linux picture driver: the queue's PPD gives the driver's page set-up for the label
// size, and the pages are streamed as one CUPS raster document into the job, which the
// queue's filter (rastertolabel for label printers) turns into printer language.
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/cups_api_linux.h"
#include "platform/picture_driver.h"

namespace tw {

namespace {

using cups::api;

// The "settings record" on this system: the label size and the PPD the queue's driver
// described itself with (none for a raw queue).
struct Settings {
  int16_t widthTenths = 0, lengthTenths = 0;
  std::string ppdPath;
};

std::vector<uint8_t> pack(const Settings& s) {
  std::vector<uint8_t> out(4 + s.ppdPath.size());
  std::memcpy(out.data(), &s.widthTenths, 2);
  std::memcpy(out.data() + 2, &s.lengthTenths, 2);
  std::memcpy(out.data() + 4, s.ppdPath.data(), s.ppdPath.size());
  return out;
}

Settings unpack(const std::vector<uint8_t>& in) {
  Settings s;
  if (in.size() < 4) return s;
  std::memcpy(&s.widthTenths, in.data(), 2);
  std::memcpy(&s.lengthTenths, in.data() + 2, 2);
  s.ppdPath.assign(in.begin() + 4, in.end());
  return s;
}

struct PpdPrinter {
  http_t* http = nullptr;
  std::string ppdPath;  // a temporary copy of the queue's PPD, removed on close
};

// One raster document in the making.
struct RasterJob {
  std::string name;
  cups_page_header2_t header{};
  bool hasDriver = false;
  http_t* http = nullptr;
  int job = 0;
  cups_raster_t* raster = nullptr;
  bool sendFailed = false;
  std::vector<uint8_t> page;  // the page being drawn, in the driver's pixel format
};

template <class T>
T* from(uint64_t handle) {
  return reinterpret_cast<T*>(handle);
}

// Marks the label size: a custom size where the driver takes one, else its nearest size.
void markPageSize(ppd_file_t* ppd, const Settings& s) {
  const cups::Api& c = api();
  double widthPt = s.widthTenths / 10.0 / 25.4 * 72, lengthPt = s.lengthTenths / 10.0 / 25.4 * 72;
  if (ppd->variable_sizes) {
    char custom[64];
    std::snprintf(custom, sizeof custom, "Custom.%.1fx%.1fmm", s.widthTenths / 10.0,
                  s.lengthTenths / 10.0);
    c.ppdMarkOption(ppd, "PageSize", custom);
    return;
  }
  ppd_size_t* best = nullptr;
  double bestDistance = 0;
  for (int i = 0; i < ppd->num_sizes; ++i) {
    ppd_size_t* size = &ppd->sizes[i];
    double d = std::fabs(size->width - widthPt) + std::fabs(size->length - lengthPt);
    if (!best || d < bestDistance) best = size, bestDistance = d;
  }
  if (best) c.ppdMarkOption(ppd, "PageSize", best->name);
}

ssize_t writeToJob(void* context, unsigned char* data, size_t size) {
  auto* d = static_cast<RasterJob*>(context);
  if (api().cupsWriteRequestData(d->http, reinterpret_cast<const char*>(data), size) !=
      HTTP_STATUS_CONTINUE) {
    d->sendFailed = true;
    return -1;
  }
  return static_cast<ssize_t>(size);
}

class CupsPictureDriver final : public PictureDriver {
 public:
  Result<Printer> openPrinter(const std::string& name) override {
    Error error;
    http_t* http = cups::connectAnswering(&error);
    if (!http) return error;
    cups_dest_t* dest = api().cupsGetNamedDest(http, name.c_str(), nullptr);
    if (!dest) {
      error = cups::lastError();
      api().httpClose(http);
      return error;
    }
    api().cupsFreeDests(1, dest);
    auto* p = new PpdPrinter{http, ""};
    return reinterpret_cast<Printer>(p);
  }

  void closePrinter(Printer printer) override {
    PpdPrinter* p = from<PpdPrinter>(printer);
    if (!p->ppdPath.empty()) unlink(p->ppdPath.c_str());
    api().httpClose(p->http);
    delete p;
  }

  Result<std::vector<uint8_t>> readSettings(Printer printer, const std::string& name) override {
    PpdPrinter* p = from<PpdPrinter>(printer);
    char path[1024] = "";
    time_t modified = 0;
    http_status_t status = api().cupsGetPPD3(p->http, name.c_str(), &modified, path, sizeof path);
    Settings s;
    if (status == HTTP_STATUS_OK) {
      p->ppdPath = path;
      s.ppdPath = path;
    } else if (status != HTTP_STATUS_NOT_FOUND) {  // not found: a queue without a driver
      return cups::lastError();
    }
    return pack(s);
  }

  void setLabelSize(std::vector<uint8_t>& settings, int16_t widthTenths,
                    int16_t lengthTenths) override {
    Settings s = unpack(settings);
    s.widthTenths = widthTenths;
    s.lengthTenths = lengthTenths;
    settings = pack(s);
  }

  void mergeSettings(Printer, const std::string&, std::vector<uint8_t>&) override {}

  Result<Device> createDevice(const std::string& name,
                              const std::vector<uint8_t>& settings) override {
    Settings s = unpack(settings);
    auto d = std::make_unique<RasterJob>();
    d->name = name;
    if (!s.ppdPath.empty()) {
      const cups::Api& c = api();
      ppd_file_t* ppd = c.ppdOpenFile(s.ppdPath.c_str());
      if (!ppd) return Error("the driver description could not be read");
      c.ppdMarkDefaults(ppd);
      markPageSize(ppd, s);
      int interpreted = c.cupsRasterInterpretPPD(&d->header, ppd, 0, nullptr, nullptr);
      c.ppdClose(ppd);
      if (interpreted < 0) return Error("the driver's page set-up failed");
      d->hasDriver = true;
    }
    Error error;
    d->http = cups::connect(&error);
    if (!d->http) return error;
    return reinterpret_cast<Device>(d.release());
  }

  DeviceCaps caps(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    if (!d->hasDriver) return DeviceCaps{};  // a raw queue has no resolution
    const cups_page_header2_t& h = d->header;
    DeviceCaps caps;
    caps.dpiX = static_cast<int32_t>(h.HWResolution[0]);
    caps.dpiY = static_cast<int32_t>(h.HWResolution[1]);
    // The raster covers the imageable area; its corner is this far from the paper's.
    caps.offsetX = static_cast<int32_t>(h.ImagingBoundingBox[0] * caps.dpiX / 72.0);
    caps.offsetY =
        static_cast<int32_t>((h.PageSize[1] - h.ImagingBoundingBox[3]) * caps.dpiY / 72.0);
    return caps;
  }

  void deleteDevice(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    if (d->http) api().httpClose(d->http);
    delete d;
  }

  Error startDoc(Device device, const std::string& title) override {
    RasterJob* d = from<RasterJob>(device);
    const cups::Api& c = api();
    d->job = c.cupsCreateJob(d->http, d->name.c_str(), title.c_str(), 0, nullptr);
    if (d->job == 0) return cups::lastError();
    if (c.cupsStartDocument(d->http, d->name.c_str(), d->job, title.c_str(),
                            "application/vnd.cups-raster", 1) != HTTP_STATUS_CONTINUE) {
      Error e = cups::lastError();
      cancel(d);
      return e;
    }
    d->raster = c.cupsRasterOpenIO(writeToJob, d, CUPS_RASTER_WRITE);
    if (!d->raster) {
      cancel(d);
      return Error("the raster stream could not be opened");
    }
    return ok();
  }

  void endDoc(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    api().cupsRasterClose(d->raster);
    d->raster = nullptr;
    api().cupsFinishDocument(d->http, d->name.c_str());
  }

  void abortDoc(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    if (d->raster) api().cupsRasterClose(d->raster);
    d->raster = nullptr;
    cancel(d);
  }

  bool startPage(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    const cups_page_header2_t& h = d->header;
    if (!format(h)) return false;
    // Blank paper: 0 is white in the K colour space, 0xFF in the others.
    uint8_t white = h.cupsColorSpace == CUPS_CSPACE_K ? 0x00 : 0xFF;
    d->page.assign(size_t(h.cupsBytesPerLine) * h.cupsHeight, white);
    return !d->sendFailed;
  }

  bool endPage(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    const cups::Api& c = api();
    bool sent = c.cupsRasterWriteHeader2(d->raster, &d->header) &&
                c.cupsRasterWritePixels(d->raster, d->page.data(),
                                        static_cast<unsigned>(d->page.size())) != 0 &&
                !d->sendFailed;
    d->page = {};
    return sent;
  }

  std::optional<RasterPage> rasterPage(Device device) override {
    RasterJob* d = from<RasterJob>(device);
    std::optional<RasterPage> page = format(d->header);
    if (!page || d->page.empty()) return std::nullopt;
    page->pixels = d->page.data();
    return page;
  }

 private:
  // The page format in the printing layer's terms; none for one it cannot draw.
  static std::optional<RasterPage> format(const cups_page_header2_t& h) {
    RasterPage page;
    page.bitsPerColour = h.cupsBitsPerColor;
    page.width = h.cupsWidth;
    page.height = h.cupsHeight;
    page.bytesPerLine = h.cupsBytesPerLine;
    if (h.cupsColorOrder != CUPS_ORDER_CHUNKED) return std::nullopt;
    switch (h.cupsColorSpace) {
      case CUPS_CSPACE_K:
      case CUPS_CSPACE_W:
      case CUPS_CSPACE_SW:
        if (h.cupsBitsPerColor != 1 && h.cupsBitsPerColor != 8) return std::nullopt;
        page.colour = h.cupsColorSpace == CUPS_CSPACE_K ? RasterPage::Colour::Black
                                                        : RasterPage::Colour::White;
        return page;
      case CUPS_CSPACE_RGB:
      case CUPS_CSPACE_SRGB:
        if (h.cupsBitsPerColor != 8) return std::nullopt;
        page.colour = RasterPage::Colour::Rgb;
        return page;
      default:
        return std::nullopt;
    }
  }

  // Cancels the job through a fresh connection: the job's own is in the middle of sending.
  static void cancel(RasterJob* d) {
    if (d->job == 0) return;
    Error ignored;
    if (http_t* http = cups::connect(&ignored)) {
      api().cupsCancelJob2(http, d->name.c_str(), d->job, 0);
      api().httpClose(http);
    }
    d->job = 0;
  }
};

}  // namespace

PictureDriver& realPictureDriver() {
  static CupsPictureDriver driver;
  return driver;
}

}  // namespace tw
