// Raw printing speed and memory: POST /v1/print of a 64 MiB payload to a network printer on
// loopback, timed side by side with a bare transfer of the same bytes; 9999 copies of an
// 8 KiB job; and the memory still held after three 16 MiB jobs.
#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "core/printing/base64.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// A printer that takes everything and keeps nothing.
class Sink {
 public:
  Sink() : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this] {
      for (;;) {
        tcp::socket s(ioc_);
        beast::error_code ec;
        acceptor_.accept(s, ec);
        if (ec) return;
        std::thread([s = std::move(s), this]() mutable {
          std::vector<char> buf(1 << 20);
          beast::error_code e;
          while (size_t n = s.read_some(asio::buffer(buf), e)) received += n;
        }).detach();
      }
    });
  }
  ~Sink() {
    beast::error_code ec;
    acceptor_.close(ec);
    thread_.detach();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }
  std::atomic<uint64_t> received{0};

 private:
  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// The bare transfer: what the job needs the wire for with no agent between. The request body
// is read and dropped (into one reused 4 MiB buffer), then the payload is written to the sink.
class BareReceiver {
 public:
  BareReceiver(const std::string& payload, uint16_t sinkPort)
      : acceptor_(ioc_, {asio::ip::make_address("127.0.0.1"), 0}) {
    thread_ = std::thread([this, &payload, sinkPort] {
      std::vector<char> drop(4 << 20);
      for (;;) {
        tcp::socket s(ioc_);
        beast::error_code ec;
        acceptor_.accept(s, ec);
        if (ec) return;
        beast::flat_buffer buffer;
        http::request_parser<http::buffer_body> parser;
        parser.body_limit(boost::none);
        http::read_header(s, buffer, parser, ec);
        uint64_t left = parser.content_length().value_or(0);
        left -= std::min<uint64_t>(left, buffer.size());
        while (left > 0 && !ec) left -= s.read_some(asio::buffer(drop), ec);
        tcp::socket out(ioc_);
        out.connect({asio::ip::make_address("127.0.0.1"), sinkPort}, ec);
        asio::write(out, asio::buffer(payload), ec);
        out.close(ec);
        http::response<http::string_body> res{http::status::ok, 11};
        res.body() = "{\"ok\":true}\n";
        res.prepare_payload();
        http::write(s, res, ec);
      }
    });
  }
  ~BareReceiver() {
    beast::error_code ec;
    acceptor_.close(ec);
    thread_.detach();
  }
  uint16_t port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context ioc_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

double timedPost(uint16_t port, const std::string& body) {
  auto start = Clock::now();
  int status = bench::httpRequest(port, "POST", "/v1/print", body);
  if (status != 200) std::fprintf(stderr, "print failed with status %d\n", status);
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  using namespace bench;
  Sink sink;
  AgentProcess agent;
  httpRequest(
      kAgentPort, "POST", "/v1/network",
      "{\"name\":\"Sink\",\"host\":\"127.0.0.1\",\"port\":" + std::to_string(sink.port()) + "}");

  std::mt19937 rng(1);

  // Memory given back: three 16 MiB jobs, then 3 s of rest.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long idle = statusKiB(agent.pid(), "VmRSS");
  std::string sixteen(16 << 20, '\0');
  for (char& c : sixteen) c = static_cast<char>(rng());
  std::string sixteenBody =
      "{\"printer\":\"Sink\",\"type\":\"raw\",\"data\":[\"" + tw::encodeBase64(sixteen) + "\"]}";
  for (int i = 0; i < 3; ++i) timedPost(kAgentPort, sixteenBody);
  std::this_thread::sleep_for(std::chrono::seconds(3));
  long held = statusKiB(agent.pid(), "VmRSS");
  std::printf("three 16 MiB jobs, then 3 s: RSS %.1f MiB above idle (idle %.1f MiB)\n",
              (held - idle) / 1024.0, idle / 1024.0);

  // 9999 copies of an 8 KiB job: streamed copy by copy, so memory must not grow.
  std::string small(8192, '\0');
  for (char& c : small) c = static_cast<char>(rng());
  std::string smallBody = "{\"printer\":\"Sink\",\"type\":\"raw\",\"copies\":9999,\"data\":[\"" +
                          tw::encodeBase64(small) + "\"]}";
  timedPost(kAgentPort, smallBody);  // warm up
  long before9999 = statusKiB(agent.pid(), "VmRSS");
  double ms9999 = timedPost(kAgentPort, smallBody);
  long after9999 = statusKiB(agent.pid(), "VmRSS");
  std::printf("9999 copies of 8 KiB (78 MiB): %.0f ms, RSS %.2f -> %.2f MiB (growth %.2f MiB)\n",
              ms9999, before9999 / 1024.0, after9999 / 1024.0, (after9999 - before9999) / 1024.0);

  // A 64 MiB payload: a 32 MiB element printed twice. (One 64 MiB element would not fit
  // the 80 MiB request limit once written as base64.)
  std::string element(32 << 20, '\0');
  for (char& c : element) c = static_cast<char>(rng());
  std::string body = "{\"printer\":\"Sink\",\"type\":\"raw\",\"copies\":2,\"data\":[\"" +
                     tw::encodeBase64(element) + "\"]}";
  std::string payload = element + element;
  BareReceiver bare(payload, sink.port());

  long rssBefore = statusKiB(agent.pid(), "VmRSS");
  std::vector<double> agentMs, bareMs;
  for (int run = 0; run < 5; ++run) {
    agentMs.push_back(timedPost(kAgentPort, body));
    bareMs.push_back(timedPost(bare.port(), body));
  }
  long peak = statusKiB(agent.pid(), "VmHWM");
  double a = median(agentMs), b = median(bareMs);
  std::printf("64 MiB payload (request body %.1f MiB), median of 5:\n", body.size() / 1048576.0);
  std::printf("  agent %.0f ms, bare transfer %.0f ms, ratio %.2f\n", a, b, a / b);
  std::printf("  agent RSS before %.1f MiB, peak %.1f MiB (%.2f x the payload)\n",
              rssBefore / 1024.0, peak / 1024.0, peak / 1024.0 / 64.0);

  // The largest single element a request can carry: 59 MiB, 78.7 MiB as base64.
  std::string big(59 << 20, '\0');
  for (char& c : big) c = static_cast<char>(rng());
  std::string bigBody =
      "{\"printer\":\"Sink\",\"type\":\"raw\",\"data\":[\"" + tw::encodeBase64(big) + "\"]}";
  BareReceiver bareBig(big, sink.port());
  resetPeak(agent.pid());
  long bigBefore = statusKiB(agent.pid(), "VmRSS");
  agentMs.clear();
  bareMs.clear();
  for (int run = 0; run < 5; ++run) {
    agentMs.push_back(timedPost(kAgentPort, bigBody));
    bareMs.push_back(timedPost(bareBig.port(), bigBody));
  }
  long bigPeak = statusKiB(agent.pid(), "VmHWM");
  a = median(agentMs), b = median(bareMs);
  std::printf("one 59 MiB element (request body %.1f MiB), median of 5:\n",
              bigBody.size() / 1048576.0);
  std::printf("  agent %.0f ms, bare transfer %.0f ms, ratio %.2f\n", a, b, a / b);
  std::printf("  agent peak %.1f MiB above what it held before (%.2f x the payload)\n",
              (bigPeak - bigBefore) / 1024.0, (bigPeak - bigBefore) / 1024.0 / 59.0);
  return 0;
}
