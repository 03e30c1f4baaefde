// PNG decoding on Windows: the Windows Imaging Component's PNG decoder, converted to
// 8-bit RGBA.
#include <windows.h>  // first: the headers below build on it

#include <wincodec.h>

#include <functional>
#include <vector>

#include "platform/png.h"

namespace tw {

namespace {

// Releases a COM interface on every way out.
template <class T>
struct Com {
  T* p = nullptr;
  ~Com() {
    if (p) p->Release();
  }
  T** put() { return &p; }
  T* operator->() { return p; }
};

// Sets up the Windows Imaging Component's PNG decoder and an RGBA converter over the bytes,
// and hands the converter and the picture's size to `use`.
bool withConverter(std::string_view bytes,
                   const std::function<bool(IWICFormatConverter*, UINT, UINT)>& use) {
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  bool ok = [&] {
    Com<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(factory.put())))) {
      return false;
    }
    Com<IWICStream> stream;
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(
            stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                         static_cast<DWORD>(bytes.size())))) {
      return false;
    }
    // The PNG decoder only: a picture in any other format is not read.
    Com<IWICBitmapDecoder> decoder;
    if (FAILED(factory->CreateDecoder(GUID_ContainerFormatPng, nullptr, decoder.put())) ||
        FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand))) {
      return false;
    }
    Com<IWICBitmapFrameDecode> frame;
    UINT w = 0, h = 0;
    if (FAILED(decoder->GetFrame(0, frame.put())) || FAILED(frame->GetSize(&w, &h))) return false;
    if (w == 0 || h == 0 || w > kMaxPngSide || h > kMaxPngSide || uint64_t(w) * h > kMaxPngPixels) {
      return false;
    }
    Com<IWICFormatConverter> converter;
    if (FAILED(factory->CreateFormatConverter(converter.put())) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                                     nullptr, 0, WICBitmapPaletteTypeCustom))) {
      return false;
    }
    return use(converter.p, w, h);
  }();
  if (SUCCEEDED(init)) CoUninitialize();
  return ok;
}

}  // namespace

bool decodePngRgba(std::string_view bytes, uint32_t* width, uint32_t* height,
                   std::vector<uint8_t>* rgba) {
  return withConverter(bytes, [&](IWICFormatConverter* converter, UINT w, UINT h) {
    rgba->resize(size_t(w) * h * 4);
    if (FAILED(
            converter->CopyPixels(nullptr, w * 4, static_cast<UINT>(rgba->size()), rgba->data()))) {
      return false;
    }
    *width = w;
    *height = h;
    return true;
  });
}

bool decodePngRows(std::string_view bytes,
                   const std::function<void(uint32_t width, uint32_t height)>& onSize,
                   const std::function<void(uint32_t y, const uint8_t* rgba)>& onRow) {
  return withConverter(bytes, [&](IWICFormatConverter* converter, UINT w, UINT h) {
    onSize(w, h);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (UINT y = 0; y < h; ++y) {
      WICRect line{0, static_cast<INT>(y), static_cast<INT>(w), 1};
      if (FAILED(converter->CopyPixels(&line, w * 4, static_cast<UINT>(row.size()), row.data()))) {
        return false;
      }
      onRow(y, row.data());
    }
    return true;
  });
}

}  // namespace tw
