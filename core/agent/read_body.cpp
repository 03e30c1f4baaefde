/*
 * Reads a request's whole body into a string, capped at kMaxBodyBytes; a request with no reader
 * gives an empty body.
 */
#include "core/agent/read_body.h"

namespace tw {

Error readBodyText(const Request& req, std::string& body) {
  body.clear();
  if (!req.bodyReader) return ok();
  return req.bodyReader(body, kMaxBodyBytes);
}

}  // namespace tw
