/*
 * Computes SHA-256 of the whole input with one OpenSSL EVP_Digest call.
 */
#include <openssl/evp.h>

#include "platform/sha256.h"

namespace tw {

Sha256Digest sha256(std::string_view data) {
  Sha256Digest digest{};
  unsigned int size = 0;
  EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr);
  return digest;
}

}  // namespace tw
