// SHA-256 on Windows: the system's CNG (bcrypt.dll).
#include <windows.h>  // first: the headers below build on it

#include <bcrypt.h>

#include "platform/sha256.h"

namespace tw {

Sha256Digest sha256(std::string_view data) {
  Sha256Digest digest{};
  BCRYPT_ALG_HANDLE algorithm = nullptr;
  if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0) {
    return digest;
  }
  BCryptHash(algorithm, nullptr, 0, reinterpret_cast<PUCHAR>(const_cast<char*>(data.data())),
             static_cast<ULONG>(data.size()), digest.data(), static_cast<ULONG>(digest.size()));
  BCryptCloseAlgorithmProvider(algorithm, 0);
  return digest;
}

}  // namespace tw
