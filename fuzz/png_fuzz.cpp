// PNG bytes through decoding and compositing onto white, as a picture job's pages are.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/printing/picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::Result<tw::Picture> picture =
      tw::decodePng(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!picture.failed()) (void)tw::dib24(picture.value());
  return 0;
}
