#include "tests/support/fake_web_service.h"

#include <chrono>

#include "core/agent/server.h"

namespace tw::test {

namespace {

// The web application stand-in: reports its history length, then whether it can reach the
// Print Agent on loopback and whether another plain-http address gets through, fetched and
// as pictures written in other ways.
std::string standInPage(const std::string& forbidden, const std::vector<std::string>& pictures) {
  // One script block per picture address, numbered from 0, so two addresses report as
  // "picture0=..." and "picture1=...".
  std::string tries;
  for (size_t i = 0; i < pictures.size(); ++i) {
    std::string n = std::to_string(i);
    tries += "{ const img = new Image(); img.onload = () => report('picture" + n +
             "=reached'); img.onerror = () => report('picture" + n + "=failed'); img.src = '" +
             pictures[i] + "'; }\n";
  }
  // A no-cors fetch settles as reached on any response and as failed only on a network error or a
  // block, so "other=reached" means the address got through.
  return R"(<!doctype html><html><head><meta charset="utf-8"><title>Web app</title></head>
<body style="background:#fff"><h1>Web application stand-in</h1><script>
const report = (r) => fetch('/report?' + r);
report('history=' + history.length);
fetch('http://127.0.0.1:41951/v1/info').then((r) => r.json())
  .then((j) => report('agent=' + (j.name ? 'ok' : 'odd')), () => report('agent=failed'));
)" +
         (forbidden.empty() ? std::string()
                            : "fetch('" + forbidden +
                                  "', {mode: 'no-cors'}).then(() => report('other=reached'), () => "
                                  "report('other=failed'));\n") +
         tries + "</script></body></html>";
}

}  // namespace

FakeWebService::FakeWebService(uint16_t port, const std::string& address)
    : server_(HttpServer::bind(address, port)) {
  server_->serve([this](const Request& req, Response& res) { handle(req, res); }, nullptr);
}

// stopping_ is set under the lock and announced before the server is reset, so a Silent probe
// still waiting wakes up and the server's wait for requests in flight can end.
FakeWebService::~FakeWebService() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_.reset();
}

uint16_t FakeWebService::port() const {
  return server_->port();
}
std::string FakeWebService::origin() const {
  return "http://127.0.0.1:" + std::to_string(port());
}

std::vector<std::string> FakeWebService::reports() {
  std::lock_guard lock(mutex_);
  return reports_;
}

bool FakeWebService::waitForReport(const std::string& report, int seconds) {
  std::unique_lock lock(mutex_);
  // Matches a whole query string exactly; returns false when the time runs out first.
  return changed_.wait_for(lock, std::chrono::seconds(seconds), [&] {
    for (const std::string& r : reports_) {
      if (r == report) return true;
    }
    return false;
  });
}

int FakeWebService::requestsFor(const std::string& path) {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const std::string& p : paths_) n += p == path;
  return n;
}

void FakeWebService::handle(const Request& req, Response& res) {
  std::string path(req.path());
  {
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
    // The query alone is kept, so "/report?agent=ok" records "agent=ok".
    if (path == "/report") reports_.push_back(std::string(req.query()));
  }
  changed_.notify_all();
  res.setHeader("Cache-Control", "no-store");
  if (path == "/manifest.webmanifest") {
    if (probe_ == Probe::Silent) {
      std::unique_lock lock(mutex_);
      // Returns without setting a status or body once stopping_ is set or 30 seconds pass.
      changed_.wait_for(lock, std::chrono::seconds(30), [&] { return stopping_; });
      return;
    }
    res.status = probe_ == Probe::NotFound ? 404 : 200;
    res.body = probe_ == Probe::NotFound ? "not here" : "{}";
    return;
  }
  if (path == "/app") {
    res.setHeader("Content-Type", "text/html; charset=utf-8");
    res.body = standInPage(forbidden_, forbiddenPictures_);
    return;
  }
  // A report gets 204 with no body; every other path is 404.
  res.status = path == "/report" ? 204 : 404;
}

}  // namespace tw::test
