/*
 * Serves the relay queue over HTTP on a free loopback port. Every request is recorded with its
 * body and headers. Its answer is taken from a per-operation FIFO filled by queue, falling back to
 * 200 with "{}". Recording and dequeuing share `mutex_`, while any answer delay is slept outside
 * it so other requests are not held up.
 */
#include "tests/support/fake_relay.h"

#include <thread>

#include "core/agent/read_body.h"
#include "core/agent/server.h"
#include "core/base/text.h"

namespace tw::test {

// Case-insensitive; the first matching header wins, and "" stands for absent.
std::string FakeRelay::Recorded::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (equalFoldAscii(k, name)) return v;
  }
  return "";
}

FakeRelay::FakeRelay() : server_(HttpServer::bind("127.0.0.1", 0)) {
  server_->serve([this](const Request& req, Response& res) { handle(req, res); }, nullptr);
}

// The server goes first: it waits for the requests in flight, which still record here.
FakeRelay::~FakeRelay() {
  server_.reset();
}

std::string FakeRelay::address() const {
  return "http://127.0.0.1:" + std::to_string(server_->port());
}

void FakeRelay::queue(const std::string& op, Answer answer) {
  std::lock_guard lock(mutex_);
  answers_[op].push_back(std::move(answer));
}

std::vector<FakeRelay::Recorded> FakeRelay::requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::string> FakeRelay::targets() {
  std::vector<std::string> out;
  for (const Recorded& r : requests()) out.push_back(r.target);
  return out;
}

void FakeRelay::clear() {
  std::lock_guard lock(mutex_);
  requests_.clear();
  answers_.clear();
}

void FakeRelay::handle(const Request& req, Response& res) {
  std::string body;
  (void)readBodyText(req, body);
  std::string target = req.target;
  // The operation is what follows the last slash, so "/api/queue/hello" gives "hello"; a target
  // with no slash is used whole.
  std::string op = target.substr(target.rfind('/') + 1);
  Answer answer{200, "{}"};
  {
    std::lock_guard lock(mutex_);
    // Recorded before the answer is chosen, so a delayed answer's request already shows in
    // requests().
    requests_.push_back({req.method, target, body, req.headers});
    auto it = answers_.find(op);
    if (it != answers_.end() && !it->second.empty()) {
      answer = std::move(it->second.front());
      it->second.pop_front();
    }
  }
  if (answer.delay.count() > 0) std::this_thread::sleep_for(answer.delay);
  res.status = answer.status;
  res.body = answer.body;
  for (const auto& [k, v] : answer.headers) res.setHeader(k, v);
}

}  // namespace tw::test
