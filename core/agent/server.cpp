// The server's side of Beast: sockets, HTTP parsing and writing.
//
// One event loop (the "loop thread") accepts connections, waits for their request headers
// and answers the quick requests; a request that may take long gets a thread of its own,
// which reads its body and writes its reply with blocking calls and then hands the
// connection back to the loop. A connection is used by one thread at a time: the loop, or
// the thread serving its request.
#include "core/agent/server.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#ifndef _WIN32
#include <fcntl.h>
#endif

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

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
// A client may still be sending a body we did not read when we close: its bytes are taken
// and dropped this long, so that closing does not reset the connection under our reply.
constexpr auto kDrainTime = std::chrono::seconds(2);

class Connection;

// What the connections share with the server; it outlives them all.
struct Shared {
  asio::io_context loop{1};
  Handler handler;
  std::function<bool(const Request&)> answersAtOnce;
  std::chrono::milliseconds headerTimeout;
  char drained[16 * 1024];  // bytes dropped while closing; only the loop thread reads into it

  std::mutex mutex;  // guards what follows
  std::condition_variable changed;
  std::unordered_set<Connection*> open;  // every connection, for closing them at the end
  int serving = 0;                       // requests on threads of their own
  bool stopping = false;
};

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(std::shared_ptr<Shared> shared, tcp::socket socket)
      : shared_(std::move(shared)), socket_(std::move(socket)), timer_(shared_->loop) {}

  ~Connection() {
    std::lock_guard lock(shared_->mutex);
    shared_->open.erase(this);
    shared_->changed.notify_all();
  }

  // On the loop thread: waits for the next request header, at most the header timeout.
  void readHeader() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(boost::none);  // the handler's own limit applies when it reads
    headerDone_ = false;
    continueSent_ = false;
    readFailed_ = false;
    timer_.expires_after(shared_->headerTimeout);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      if (!ec && !self->headerDone_) {
        beast::error_code ignored;
        self->socket_.cancel(ignored);  // the read ends with operation_aborted
      }
    });
    http::async_read_header(
        socket_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, size_t) { self->onHeader(ec); });
  }

  // On the loop thread, when the server stops: ends a connection that waits for a header.
  void stop() {
    if (withThread_) return;  // that thread hands it back, and it closes then
    beast::error_code ignored;
    timer_.cancel();
    socket_.close(ignored);
  }

 private:
  void onHeader(beast::error_code ec) {
    headerDone_ = true;
    timer_.cancel();
    if (ec) {
      if (ec == http::error::header_limit) {
        replyBare(431, "Request Header Fields Too Large");
      } else if (ec != http::error::end_of_stream && ec != asio::error::operation_aborted &&
                 ec != asio::error::eof && ec != asio::error::connection_reset) {
        replyBare(400, "Bad Request");
      } else {
        closeGently();
      }
      return;
    }
    request_.emplace(requestFromHeader());
    bool quick = false;
    try {
      quick = parser_->is_done() && shared_->answersAtOnce && shared_->answersAtOnce(*request_);
    } catch (...) {
    }
    if (quick) {
      answerHere();
    } else {
      handToThread();
    }
  }

  Request requestFromHeader() {
    auto& head = parser_->get();
    Request req;
    req.method = std::string(head.method_string());
    req.target = std::string(head.target());
    for (const auto& field : head) {
      req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    req.bodyReader = [this](std::string& body, size_t limit) { return readBody(body, limit); };
    return req;
  }

  // On the loop thread: a request with no body whose handler does not wait on anything.
  void answerHere() {
    bool keepAlive = false;
    try {
      keepAlive = runHandler();
    } catch (...) {
      closeGently();  // out of memory in this request, most likely: this connection ends
      return;
    }
    http::async_write(socket_, *reply_,
                      [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
                        self->reply_.reset();
                        if (!ec && keepAlive) {
                          self->readHeader();
                        } else {
                          self->closeGently();
                        }
                      });
  }

  // Serves the request on a thread of its own, which hands the connection back when done.
  // A request that cannot have a thread is not served: its connection closes.
  void handToThread() {
    {
      std::lock_guard lock(shared_->mutex);
      ++shared_->serving;
    }
    withThread_ = true;
    try {
      std::thread([self = shared_from_this()] { self->serveOnThread(); }).detach();
    } catch (...) {
      withThread_ = false;
      doneServing();
      closeGently();
    }
  }

  void serveOnThread() {
    bool keepAlive = false;
    try {
      keepAlive = runHandler();
      beast::error_code ec;
      http::write(socket_, *reply_, ec);
      keepAlive = keepAlive && !ec;
    } catch (...) {
      // Out of memory in this request, most likely: this connection ends, nothing else.
      keepAlive = false;
    }
    reply_.reset();
    request_.reset();
    try {
      asio::post(shared_->loop, [self = shared_from_this(), keepAlive] {
        self->withThread_ = false;
        bool stopping;
        {
          std::lock_guard lock(self->shared_->mutex);
          stopping = self->shared_->stopping;
        }
        if (stopping) {
          beast::error_code ignored;
          self->socket_.close(ignored);
        } else if (keepAlive) {
          self->readHeader();
        } else {
          self->closeGently();
        }
      });
    } catch (...) {
      // No memory to hand it back: the connection closes when this thread lets go of it.
    }
    doneServing();
  }

  void doneServing() {
    std::lock_guard lock(shared_->mutex);
    --shared_->serving;
    shared_->changed.notify_all();
  }

  // Reads the body into `body`, at most `limit` bytes, with blocking calls: only a request
  // served on a thread of its own has a body to read.
  Error readBody(std::string& body, size_t limit) {
    auto& head = parser_->get();
    body.clear();
    if (!continueSent_ && beast::iequals(head[http::field::expect], "100-continue") &&
        !parser_->is_done()) {
      continueSent_ = true;
      static const char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      beast::error_code ec;
      asio::write(socket_, asio::buffer(kContinue, sizeof kContinue - 1), ec);
      if (ec) return Error(ec.message());
    }
    // The body grows with what arrives: a length that is only announced takes no memory.
    // Once a real share of it has come, the rest is made room for at once, so a large
    // body is not copied and faulted in again at every doubling.
    auto announced = parser_->content_length();  // none for a chunked body
    bool roomMade = false;
    if (!chunk_ && !parser_->is_done()) chunk_ = std::make_unique_for_overwrite<char[]>(kReadChunk);
    // Beast reads as much as its buffer has room for, at least 512 bytes and at most
    // 64 KiB: room for the most keeps a large body from costing a call per 512 bytes.
    if (!parser_->is_done()) buffer_.reserve(kSocketRead);
    while (!parser_->is_done() && body.size() < limit) {
      if (!roomMade && announced && body.size() >= kBodyArrivedBeforeRoom) {
        body.reserve(static_cast<size_t>(std::min<uint64_t>(*announced, limit)));
        adviseLargePages(body.data() + body.size(), body.capacity() - body.size());
        roomMade = true;
      }
      size_t room = std::min(kReadChunk, limit - body.size());
      parser_->get().body().data = chunk_.get();
      parser_->get().body().size = room;
      beast::error_code ec;
      http::read(socket_, buffer_, *parser_, ec);
      if (ec == http::error::need_buffer) ec = {};
      body.append(chunk_.get(), room - parser_->get().body().size);
      if (ec) {
        readFailed_ = true;
        return Error(ec.message());
      }
    }
    return ok();
  }

  // Runs the handler and makes its reply (in reply_); whether the connection stays open
  // after it.
  bool runHandler() {
    Response res;
    shared_->handler(*request_, res);
    auto& head = parser_->get();
    // A body left (partly) unread cannot be skipped safely: close after this reply.
    bool keepAlive = head.keep_alive() && parser_->is_done() && !readFailed_;
    reply_.emplace(static_cast<http::status>(res.status), 11);
    for (const auto& [name, value] : res.headers) reply_->set(name, value);
    reply_->keep_alive(keepAlive);
    if (res.status != 204 && res.status != 304) reply_->content_length(res.body.size());
    if (request_->method != "HEAD") reply_->body() = std::move(res.body);
    return keepAlive;
  }

  // On the loop thread: a plain-text error, then the connection closes.
  void replyBare(int status, const std::string& text) {
    reply_.emplace(static_cast<http::status>(status), 11);
    reply_->set(http::field::content_type, "text/plain; charset=utf-8");
    reply_->keep_alive(false);
    reply_->body() = text + "\n";
    reply_->prepare_payload();
    http::async_write(socket_, *reply_, [self = shared_from_this()](beast::error_code, size_t) {
      self->reply_.reset();
      self->closeGently();
    });
  }

  // On the loop thread: stops sending, drops what the client still sends for a short
  // while (see kDrainTime), then closes.
  void closeGently() {
    beast::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_send, ignored);
    timer_.expires_after(kDrainTime);
    timer_.async_wait([self = shared_from_this()](beast::error_code ec) {
      beast::error_code ignored;
      if (!ec) self->socket_.close(ignored);
    });
    drain();
  }

  void drain() {
    socket_.async_read_some(asio::buffer(shared_->drained),
                            [self = shared_from_this()](beast::error_code ec, size_t) {
                              if (!ec) return self->drain();
                              self->timer_.cancel();
                              beast::error_code ignored;
                              self->socket_.close(ignored);
                            });
  }

  std::shared_ptr<Shared> shared_;
  tcp::socket socket_;
  asio::steady_timer timer_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::buffer_body>> parser_;
  std::optional<Request> request_;
  std::optional<http::response<http::string_body>> reply_;
  std::unique_ptr<char[]> chunk_;
  bool headerDone_ = false;
  bool withThread_ = false;  // loop thread only
  bool continueSent_ = false, readFailed_ = false;
};

class BeastServer final : public HttpServer {
 public:
  explicit BeastServer(std::chrono::milliseconds headerTimeout) {
    shared_->headerTimeout = headerTimeout;
  }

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

  // Stops accepting, ends the connections that wait for a request, and waits for the
  // requests being served, so that nothing outlives the handler's owner.
  ~BeastServer() override {
    {
      std::lock_guard lock(shared_->mutex);
      shared_->stopping = true;
    }
    asio::post(shared_->loop, [this] {
      beast::error_code ignored;
      acceptor_.close(ignored);
      std::vector<std::shared_ptr<Connection>> open;
      {
        std::lock_guard lock(shared_->mutex);
        for (Connection* c : shared_->open) {
          if (auto alive = c->weak_from_this().lock()) open.push_back(std::move(alive));
        }
      }
      for (auto& c : open) c->stop();
    });
    if (thread_.joinable()) thread_.join();
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [&] { return shared_->serving == 0; });
    lock.unlock();
    // What those requests handed back closes now.
    shared_->loop.restart();
    shared_->loop.run();
  }

  uint16_t port() const override {
    return acceptor_.local_endpoint().port();
  }

  void serve(Handler handler, std::function<void(const std::string&)> onStop,
             std::function<bool(const Request&)> answersAtOnce) override {
    shared_->handler = std::move(handler);
    shared_->answersAtOnce = std::move(answersAtOnce);
    onStop_ = std::move(onStop);
    acceptNext();
    thread_ = std::thread([this] {
      for (;;) {
        try {
          shared_->loop.run();
          return;
        } catch (...) {
          // A handler ran out of memory: the loop goes on with the others. Accepting goes
          // on as soon as the next connection can be set up again.
        }
        for (;;) {
          try {
            acceptNext();
            break;
          } catch (...) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          }
        }
      }
    });
  }

 private:
  void acceptNext() {
    if (accepting_) return;
    acceptor_.async_accept(shared_->loop, [this](beast::error_code ec, tcp::socket s) {
      accepting_ = false;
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
      take(std::move(s));
      acceptNext();
    });
    accepting_ = true;  // (not when that threw: the loop's thread then tries again)
  }

  // A connection past the cap, or one that cannot have memory, is closed; the server goes
  // on accepting either way.
  void take(tcp::socket socket) {
    {
      std::lock_guard lock(shared_->mutex);
      if (static_cast<int>(shared_->open.size()) >= kMaxConnections) return;  // closes here
    }
    try {
      auto conn = std::make_shared<Connection>(shared_, std::move(socket));
      {
        std::lock_guard lock(shared_->mutex);
        shared_->open.insert(conn.get());
      }
      conn->readHeader();
    } catch (...) {
      // This connection ends; its socket closes with it.
    }
  }

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  tcp::acceptor acceptor_{shared_->loop};
  bool accepting_ = false;  // loop thread only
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
