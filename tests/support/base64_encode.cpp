#include "tests/support/base64_encode.h"

#include <openssl/evp.h>

namespace tw::test {

std::string base64Encode(const std::string& bytes, size_t lineLength, const std::string& lineEnd) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()),
                          static_cast<int>(bytes.size()));
  text.resize(static_cast<size_t>(n));
  if (lineLength == 0) return text;
  std::string wrapped;
  for (size_t i = 0; i < text.size(); i += lineLength) {
    wrapped.append(text, i, lineLength).append(lineEnd);
  }
  return wrapped;
}

}  // namespace tw::test
