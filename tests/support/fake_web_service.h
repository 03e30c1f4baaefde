#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/agent/http.h"

namespace tw {
class HttpServer;
}

namespace tw::test {

// The Tagwright web service as the window sees it, on loopback: the probe address, a
// stand-in for the web application that reports what it sees, and a record of reports.
class FakeWebService {
 public:
  enum class Probe { Answer, NotFound, Silent };

  // Serves on address:port (port 0: any free port).
  explicit FakeWebService(uint16_t port = 0, const std::string& address = "127.0.0.1");
  ~FakeWebService();

  uint16_t port() const;
  std::string origin() const;  // http://127.0.0.1:PORT
  void setProbe(Probe probe) { probe_ = probe; }
  // The stand-in page also tries this address, which must stay blocked.
  void setForbiddenAddress(const std::string& url) { forbidden_ = url; }
  // ...and loads these as pictures, reporting "pictureN=failed" or "pictureN=reached".
  void setForbiddenPictures(std::vector<std::string> urls) { forbiddenPictures_ = std::move(urls); }
  // Reports from the stand-in page, such as "history=1", "agent=ok", "other=failed".
  std::vector<std::string> reports();
  bool waitForReport(const std::string& report, int seconds = 20);
  int requestsFor(const std::string& path);

 private:
  void handle(const Request& req, Response& res);

  std::unique_ptr<HttpServer> server_;
  std::atomic<Probe> probe_{Probe::Answer};
  std::string forbidden_;
  std::vector<std::string> forbiddenPictures_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::string> reports_;
  std::vector<std::string> paths_;
};

}  // namespace tw::test
