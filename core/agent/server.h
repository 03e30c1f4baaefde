#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/agent/http.h"

namespace tw {

// A plain HTTP/1.1 server. One thread waits for every connection's next request header;
// a request that `answersAtOnce` names (a quick reply with no body to read) is answered
// there, and every other one is served on a thread of its own, so a long print never holds
// up other requests. A request's header must arrive within 10 s of the connection or of
// the last reply; the body and the reply have no time limit.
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
  // `answersAtOnce` may name requests whose handler returns quickly without waiting on
  // anything (no printer, network or child program); none when it is empty.
  virtual void serve(Handler handler, std::function<void(const std::string&)> onStop,
                     std::function<bool(const Request&)> answersAtOnce = {}) = 0;
};

}  // namespace tw
