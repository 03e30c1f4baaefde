#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/agent/http.h"

namespace tw {
class HttpServer;
}

namespace tw::test {

// The web service's relay queue on loopback: answers /api/queue/<op> from a script and
// records every request.
class FakeRelay {
 public:
  struct Recorded {
    std::string method, target, body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
  };
  struct Answer {
    int status = 200;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::milliseconds delay{0};
  };

  FakeRelay();
  ~FakeRelay();

  std::string address() const;  // "http://127.0.0.1:PORT"
  // The next request for `op` gets `answer`; with none queued, ops answer 200 {}.
  void queue(const std::string& op, Answer answer);
  std::vector<Recorded> requests();
  // The paths asked for, in order ("/api/queue/hello", ...).
  std::vector<std::string> targets();
  void clear();

 private:
  void handle(const Request& req, Response& res);

  std::unique_ptr<HttpServer> server_;
  std::mutex mutex_;
  std::map<std::string, std::deque<Answer>> answers_;
  std::vector<Recorded> requests_;
};

}  // namespace tw::test
