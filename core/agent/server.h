#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/agent/http.h"

namespace tw {

// A plain HTTP/1.1 server. Each connection is served on a thread of its own, so a long
// print never holds up other requests. A request's header must arrive within 10 s; the
// body, the reply and idle kept-alive connections have no time limit.
class HttpServer {
 public:
  // Binds ip:port (port 0: any free port). Null when the address cannot be bound; an
  // address in use by another process is never shared.
  static std::unique_ptr<HttpServer> bind(
      const std::string& ip, uint16_t port,
      std::chrono::milliseconds headerTimeout = std::chrono::seconds(10));
  virtual ~HttpServer() = default;

  virtual uint16_t port() const = 0;
  // Starts serving on a task of its own and returns at once. `onStop` gets the error's
  // text if serving ever ends on its own.
  virtual void serve(Handler handler, std::function<void(const std::string&)> onStop) = 0;
};

}  // namespace tw
