#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/error.h"

namespace tw {

// One HTTP request as the handlers see it; the server behind it is not shown.
struct Request {
  std::string method;  // exactly as received
  std::string target;  // path and query as received
  std::vector<std::pair<std::string, std::string>> headers;
  // Reads the body, at most `limit` bytes; what lies beyond is left unread. Set by the
  // server; a request made in a test may give its body directly instead.
  std::function<Error(std::string& body, size_t limit)> bodyReader;

  std::string_view path() const;
  std::string_view query() const;
  // The first value of the header, its name matched without regard to case; empty when
  // the header is absent.
  std::string_view header(std::string_view name) const;
  // The first value of a query parameter, decoded ('+' is a blank, %XX a byte).
  std::string queryParam(std::string_view name) const;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // Sets a header, replacing any earlier value of the same name.
  void setHeader(std::string_view name, std::string_view value);
  std::string_view header(std::string_view name) const;
};

using Handler = std::function<void(const Request&, Response&)>;

}  // namespace tw
