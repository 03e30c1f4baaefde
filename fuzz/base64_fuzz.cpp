// Base64 decoding in place; whatever decodes must come back the same through encoding.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/printing/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string decoded(reinterpret_cast<const char*>(data), size);
  if (tw::decodeBase64InPlace(decoded)) return 0;
  std::string again = tw::encodeBase64(decoded);
  if (tw::decodeBase64InPlace(again) || again != decoded) std::abort();
  return 0;
}
