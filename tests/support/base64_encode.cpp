/*
 * Encodes with the core encoder and cuts the text into lines; for example 10 characters with
 * lineLength 4 give "abcd", "efgh" and "ij", each followed by lineEnd.
 */
#include "tests/support/base64_encode.h"

#include "core/printing/base64.h"

namespace tw::test {

std::string base64Encode(const std::string& bytes, size_t lineLength, const std::string& lineEnd) {
  std::string text = encodeBase64(bytes);
  if (lineLength == 0) return text;
  std::string wrapped;
  for (size_t i = 0; i < text.size(); i += lineLength) {
    wrapped.append(text, i, lineLength).append(lineEnd);
  }
  return wrapped;
}

}  // namespace tw::test
