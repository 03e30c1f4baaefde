// The server's side of Beast: sockets, HTTP parsing and writing.
#include "core/agent/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#ifndef _WIN32
#include <fcntl.h>
#endif

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/system.h"

namespace tw {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

constexpr size_t kHeaderLimit = 64 * 1024;

// Programs the agent starts (a link handler, the window's web processes) must not inherit
// its sockets: a browser left running would otherwise hold the agent's port after it ends.
template <class Socket>
void keepFromChildren(Socket& socket) {
#ifndef _WIN32
  ::fcntl(socket.native_handle(), F_SETFD, FD_CLOEXEC);
#else
  (void)socket;
#endif
}
// Read pieces are not cleared first, so a stalled body costs the pages it filled, not these.
constexpr size_t kReadChunk = 256 * 1024;
constexpr size_t kSocketRead = 64 * 1024;
// How much of a body must have arrived before the rest it announces is made room for.
constexpr size_t kBodyArrivedBeforeRoom = 1 << 20;
// Browsers and local programs open a handful of connections; past this many, new ones are
// closed at once, so a flood cannot take every thread and byte the agent has.
constexpr int kMaxConnections = 1024;

// What the connection threads share with the server; it outlives both.
struct Shared {
  Handler handler;
  std::chrono::milliseconds headerTimeout;
  std::mutex mutex;
  std::condition_variable idle;
  int connections = 0;
};

class Connection {
 public:
  explicit Connection(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  asio::io_context& context() { return ioc_; }

  void serve(tcp::socket socket) {
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
      http::request_parser<http::buffer_body> parser;
      parser.header_limit(kHeaderLimit);
      parser.body_limit(boost::none);  // the handler's own limit applies when it reads
      beast::error_code ec;
      stream.expires_after(shared_->headerTimeout);
      http::async_read_header(stream, buffer, parser, [&](beast::error_code e, size_t) { ec = e; });
      ioc_.run();
      ioc_.restart();
      stream.expires_never();
      if (ec) {
        if (ec == http::error::header_limit) {
          writeBare(stream, 431, "Request Header Fields Too Large");
        } else if (ec != http::error::end_of_stream && ec != beast::error::timeout &&
                   ec != asio::error::eof && ec != asio::error::connection_reset) {
          writeBare(stream, 400, "Bad Request");
        }
        break;
      }
      if (!handleOne(stream, buffer, parser)) break;
    }
    beast::error_code ignored;
    stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    drainBriefly(stream);
    stream.socket().close(ignored);
  }

  // A client may still be sending a body we did not read. Closing at once would reset the
  // connection and could destroy our reply before the client reads it, so take and drop
  // its bytes for a short while first.
  void drainBriefly(beast::tcp_stream& stream) {
    stream.expires_after(std::chrono::seconds(2));
    if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
    std::function<void(beast::error_code, size_t)> onRead = [&](beast::error_code ec, size_t) {
      if (!ec) stream.async_read_some(asio::buffer(chunk_.get(), kReadChunk), onRead);
    };
    stream.async_read_some(asio::buffer(chunk_.get(), kReadChunk), onRead);
    ioc_.run();
    ioc_.restart();
  }

 private:
  // Serves one request whose header has been read; false when the connection must close.
  bool handleOne(beast::tcp_stream& stream, beast::flat_buffer& buffer,
                 http::request_parser<http::buffer_body>& parser) {
    auto& head = parser.get();
    Request req;
    req.method = std::string(head.method_string());
    req.target = std::string(head.target());
    for (const auto& field : head) {
      req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    bool continueSent = false;
    bool readFailed = false;
    req.bodyReader = [&](std::string& body, size_t limit) -> Error {
      body.clear();
      if (!continueSent && equalsContinue(head[http::field::expect]) && !parser.is_done()) {
        continueSent = true;
        static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
        beast::error_code ec;
        asio::write(stream.socket(), asio::buffer(kContinue, sizeof kContinue - 1), ec);
        if (ec) return Error(ec.message());
      }
      // The body grows with what arrives: a length that is only announced takes no memory.
      // Once a real share of it has come, the rest is made room for at once, so a large
      // body is not copied and faulted in again at every doubling.
      auto announced = parser.content_length();  // none for a chunked body
      bool roomMade = false;
      if (!chunk_) chunk_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
      // Beast reads as much as its buffer has room for, at least 512 bytes and at most
      // 64 KiB: room for the most keeps a large body from costing a call per 512 bytes.
      if (!parser.is_done()) buffer.reserve(kSocketRead);
      while (!parser.is_done() && body.size() < limit) {
        if (!roomMade && announced && body.size() >= kBodyArrivedBeforeRoom) {
          body.reserve(static_cast<size_t>(std::min<uint64_t>(*announced, limit)));
          adviseLargePages(body.data() + body.size(), body.capacity() - body.size());
          roomMade = true;
        }
        size_t room = std::min(kReadChunk, limit - body.size());
        parser.get().body().data = chunk_.get();
        parser.get().body().size = room;
        beast::error_code ec;
        http::read(stream, buffer, parser, ec);
        if (ec == http::error::need_buffer) ec = {};
        body.append(chunk_.get(), room - parser.get().body().size);
        if (ec) {
          readFailed = true;
          return Error(ec.message());
        }
      }
      return ok();
    };

    Response res;
    shared_->handler(req, res);

    // A body left (partly) unread cannot be skipped safely: close after this reply.
    bool keepAlive = head.keep_alive() && parser.is_done() && !readFailed;
    http::response<http::string_body> out{static_cast<http::status>(res.status), 11};
    for (const auto& [name, value] : res.headers) out.set(name, value);
    out.keep_alive(keepAlive);
    if (res.status != 204 && res.status != 304) out.content_length(res.body.size());
    if (req.method != "HEAD") out.body() = std::move(res.body);
    beast::error_code ec;
    http::write(stream, out, ec);
    return keepAlive && !ec;
  }

  static bool equalsContinue(beast::string_view v) { return beast::iequals(v, "100-continue"); }

  static void writeBare(beast::tcp_stream& stream, int status, const std::string& text) {
    http::response<http::string_body> out{static_cast<http::status>(status), 11};
    out.set(http::field::content_type, "text/plain; charset=utf-8");
    out.keep_alive(false);
    out.body() = text + "\n";
    out.prepare_payload();
    beast::error_code ec;
    http::write(stream, out, ec);
  }

  std::shared_ptr<Shared> shared_;
  asio::io_context ioc_{1};
  std::unique_ptr<char[]> chunk_;
};

class BeastServer final : public HttpServer {
 public:
  explicit BeastServer(std::chrono::milliseconds headerTimeout) : headerTimeout_(headerTimeout) {}

  bool listen(const tcp::endpoint& endpoint) {
    beast::error_code ec;
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec) keepFromChildren(acceptor_);
#ifndef _WIN32
    // Lets a restarted agent bind while old connections linger in TIME_WAIT. (On Windows
    // the same option would let two processes share the port, so it stays off there.)
    if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
#endif
    if (!ec) acceptor_.bind(endpoint, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    return !ec;
  }

  ~BeastServer() override {
    asio::post(ioc_, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
    });
    if (thread_.joinable()) thread_.join();
    // Connections still open hold the handler; wait for them so nothing outlives its owner.
    if (shared_) {
      std::unique_lock lock(shared_->mutex);
      shared_->idle.wait(lock, [&] { return shared_->connections == 0; });
    }
  }

  uint16_t port() const override {
    return acceptor_.local_endpoint().port();
  }

  void serve(Handler handler, std::function<void(const std::string&)> onStop) override {
    shared_ = std::make_shared<Shared>();
    shared_->handler = std::move(handler);
    shared_->headerTimeout = headerTimeout_;
    onStop_ = std::move(onStop);
    acceptNext();
    thread_ = std::thread([this] {
      for (;;) {
        try {
          ioc_.run();
          return;
        } catch (...) {
          // Setting up the next connection failed (no memory for it): accepting goes on
          // as soon as it can be set up again.
        }
        for (;;) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          try {
            acceptNext();
            break;
          } catch (...) {
          }
        }
      }
    });
  }

 private:
  void acceptNext() {
    auto conn = std::make_shared<Connection>(shared_);
    acceptor_.async_accept(conn->context(), [this, conn](beast::error_code ec, tcp::socket s) {
      if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
      if (ec) {
        // Running out of descriptors and the like pass; keep accepting after a pause.
        if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
            ec == asio::error::connection_aborted) {
          std::this_thread::sleep_for(std::chrono::milliseconds(50));
          acceptNext();
          return;
        }
        if (onStop_) onStop_(ec.message());
        return;
      }
      keepFromChildren(s);
      take(conn, std::move(s));
      acceptNext();
    });
  }

  // Serves the connection on a thread of its own. One that cannot have a thread or memory,
  // or comes past the cap, is closed; the server goes on accepting either way.
  void take(const std::shared_ptr<Connection>& conn, tcp::socket socket) {
    {
      std::lock_guard lock(shared_->mutex);
      if (shared_->connections >= kMaxConnections) return;  // the socket closes here
      ++shared_->connections;
    }
    try {
      std::thread([conn, shared = shared_, socket = std::move(socket)]() mutable {
        try {
          conn->serve(std::move(socket));
        } catch (...) {
          // Out of memory in this request, most likely: this connection ends, nothing else.
        }
        std::lock_guard lock(shared->mutex);
        if (--shared->connections == 0) shared->idle.notify_all();
      }).detach();
    } catch (...) {
      std::lock_guard lock(shared_->mutex);
      if (--shared_->connections == 0) shared_->idle.notify_all();
    }
  }

  std::chrono::milliseconds headerTimeout_;
  asio::io_context ioc_{1};
  tcp::acceptor acceptor_{ioc_};
  std::shared_ptr<Shared> shared_;
  std::function<void(const std::string&)> onStop_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<HttpServer> HttpServer::bind(const std::string& ip, uint16_t port,
                                             std::chrono::milliseconds headerTimeout) {
  beast::error_code ec;
  auto address = asio::ip::make_address(ip, ec);
  if (ec) return nullptr;
  auto server = std::make_unique<BeastServer>(headerTimeout);
  if (!server->listen(tcp::endpoint(address, port))) return nullptr;
  return server;
}

}  // namespace tw
