#pragma once

#include <string>

#include "core/agent/http.h"
#include "core/json/decoder.h"

namespace tw {

// Request bodies are read whole, at most 80 MiB; the rest is left unread, so a larger
// body reaches the decoder cut short and fails there.
inline constexpr size_t kMaxBodyBytes = 83886080;

Error readBodyText(const Request& req, std::string& body);

// Reads the body and decodes it as one JSON value into `target`.
template <class T>
Error readBody(const Request& req, T& target) {
  std::string body;
  if (Error e = readBodyText(req, body)) return e;
  return json::decode(body, target);
}

}  // namespace tw
