/*
 * Tests the HTTP server over loopback sockets by sending raw request bytes and checking the bytes
 * that come back. Handlers echo what they were given, the body's size and first bytes or the id of
 * the thread that ran them. That way each reply shows how the server parsed, limited and
 * dispatched the request. Some tests also check when the server closes a connection.
 */
#include "core/agent/server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <future>
#include <sstream>
#include <thread>

#include "core/agent/read_body.h"
#include "tests/support/http_client.h"

namespace tw {
namespace {

namespace asio = boost::asio;
using test::makeRequest;
using test::sendRaw;

// A raw connection for requests the ordinary client cannot make.
class RawConnection {
 public:
  // The io_context is never run; every call on this socket is a blocking one.
  explicit RawConnection(uint16_t port) : socket_(ioc_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), port});
  }
  void send(const std::string& bytes) { asio::write(socket_, asio::buffer(bytes)); }
  // Everything until the peer closes.
  std::string readAll() {
    std::string out;
    boost::system::error_code ec;
    // An error, normally end of file once the server closes, just ends the read; the bytes read so
    // far are returned.
    asio::read(socket_, asio::dynamic_buffer(out), ec);
    return out;
  }
  std::string readUntil(const std::string& delimiter) {
    boost::system::error_code ec;
    // read_until may take bytes past the delimiter; they stay in pending_ for the next call.
    size_t n = asio::read_until(socket_, asio::dynamic_buffer(pending_), delimiter, ec);
    if (ec) return "";
    std::string head = pending_.substr(0, n);
    pending_.erase(0, n);
    return head;
  }

 private:
  asio::io_context ioc_;
  asio::ip::tcp::socket socket_;
  std::string pending_;
};

// Echoes the body's size and first bytes, so the tests see what the handler was given.
void echoBody(const Request& req, Response& res) {
  std::string body;
  Error e = readBodyText(req, body);
  // A body of "hello" gives "5:hello"; a failed read gives "error: " and its text.
  res.body = e ? "error: " + e.text() : std::to_string(body.size()) + ":" + body.substr(0, 8);
}

TEST(HttpServer, AddressInUseIsRefusedNotShared) {
  auto first = HttpServer::bind("127.0.0.1", 0);
  ASSERT_TRUE(first);
  EXPECT_EQ(HttpServer::bind("127.0.0.1", first->port()), nullptr);
}

TEST(HttpServer, ServesKeepAliveRequestsAndReadsBodies) {
  auto server = HttpServer::bind("127.0.0.1", 0);
  server->serve(echoBody, nullptr);
  RawConnection conn(server->port());
  // Three requests are sent before any reply arrives: a Content-Length body, a chunked one whose 3
  // and 2 byte pieces join as "abcde", and a bodiless GET.
  conn.send("POST /a HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
  conn.send(
      "POST /b HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
  // Connection: close ends the connection after the last reply, which lets readAll return.
  conn.send("GET /c HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::string all = conn.readAll();
  EXPECT_NE(all.find("5:hello"), std::string::npos) << all;
  EXPECT_NE(all.find("5:abcde"), std::string::npos) << all;
  EXPECT_NE(all.find("0:"), std::string::npos) << all;
}

TEST(HttpServer, AnswersExpectContinueOnlyWhenTheBodyIsWanted) {
  auto server = HttpServer::bind("127.0.0.1", 0);
  server->serve(echoBody, nullptr);
  RawConnection conn(server->port());
  conn.send(
      "POST / HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 3\r\n"
      "Connection: close\r\n\r\n");
  // The server sends 100 Continue only when the handler reads a body that has not arrived yet. So
  // the client must see it before sending the body.
  EXPECT_EQ(conn.readUntil("\r\n\r\n"), "HTTP/1.1 100 Continue\r\n\r\n");
  conn.send("xyz");
  EXPECT_NE(conn.readAll().find("3:xyz"), std::string::npos);
}

TEST(HttpServer, CutsTheBodyAtTheLimitAndClosesAfterwards) {
  auto server = HttpServer::bind("127.0.0.1", 0);
  server->serve(echoBody, nullptr);
  // Ten bytes over the cap. The handler gets exactly kMaxBodyBytes, and the unread rest makes the
  // server close after its reply.
  std::string body(kMaxBodyBytes + 10, 'b');
  test::HttpReply reply =
      sendRaw(server->port(), "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(reply.body, std::to_string(kMaxBodyBytes) + ":bbbbbbbb");
  EXPECT_TRUE(reply.closed);
}

TEST(HttpServer, ClosesAConnectionWhoseHeaderDoesNotArriveInTime) {
  // The header timeout is 200 ms; the 5 s bound below leaves room for a slow machine.
  auto server = HttpServer::bind("127.0.0.1", 0, std::chrono::milliseconds(200));
  server->serve(echoBody, nullptr);
  RawConnection conn(server->port());
  // No blank line ends the header, so only the timer can end the wait. The server then closes
  // without writing any reply bytes.
  conn.send("GET / HTTP/1.1\r\nHost: x\r\n");  // never finished
  auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(conn.readAll(), "");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST(HttpServer, MalformedRequestsGetBadRequest) {
  auto server = HttpServer::bind("127.0.0.1", 0);
  server->serve(echoBody, nullptr);
  RawConnection conn(server->port());
  conn.send("NOT HTTP AT ALL\r\n\r\n");
  EXPECT_TRUE(conn.readAll().starts_with("HTTP/1.1 400 Bad Request"));
  RawConnection huge(server->port());
  // A 100 000 byte field is larger than the 64 KiB header limit, which gives 431.
  huge.send("GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(100000, 'a') + "\r\n\r\n");
  EXPECT_TRUE(huge.readAll().starts_with("HTTP/1.1 431"));
}

TEST(HttpServer, ASlowHandlerDoesNotHoldUpOtherConnections) {
  // The fast request runs once on a thread of its own and once on the loop thread.
  for (bool fastAtOnce : {false, true}) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto server = HttpServer::bind("127.0.0.1", 0);
    server->serve(
        [released](const Request& req, Response& res) {
          // The slow request blocks until release. The fast request must be answered while it is
          // still blocked, since release comes only after.
          if (req.target == "/slow") released.wait();
          res.body = std::string(req.target);
        },
        nullptr, [fastAtOnce](const Request& req) { return fastAtOnce && req.target == "/fast"; });
    auto slow = std::async(std::launch::async,
                           [&] { return sendRaw(server->port(), makeRequest("GET", "/slow")); });
    EXPECT_EQ(sendRaw(server->port(), makeRequest("GET", "/fast")).body, "/fast") << fastAtOnce;
    release.set_value();
    EXPECT_EQ(slow.get().body, "/slow");
  }
}

// Names the thread that ran the handler, and echoes the body.
std::string threadName() {
  std::ostringstream name;
  name << std::this_thread::get_id();
  return name.str();
}

TEST(HttpServer, QuickRequestsAreAnsweredOnOneThreadAndOthersOnTheirOwn) {
  auto server = HttpServer::bind("127.0.0.1", 0);
  server->serve(
      [](const Request& req, Response& res) {
        std::string body;
        (void)readBodyText(req, body);
        // Each line holds the target, the body and the thread id. The line feed lets servedOn cut
        // the id out.
        res.body = req.target + " " + body + " on " + threadName() + "\n";
      },
      nullptr, [](const Request& req) { return req.target.starts_with("/quick"); });
  // One connection, requests sent at once: each is answered in turn, whichever thread
  // serves it. A quick route with a body to read is served like any other.
  RawConnection conn(server->port());
  conn.send("GET /quick1 HTTP/1.1\r\nHost: x\r\n\r\n");
  // This request is not quick, so a thread serves it. It hands the connection back to the loop
  // before /quick2 is read.
  conn.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello");
  conn.send("GET /quick2 HTTP/1.1\r\nHost: x\r\n\r\n");
  // This one matches the quick test but has a body. Its parser is not done after the header, so it
  // goes to a thread like any other.
  conn.send("POST /quick3 HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc");
  conn.send("GET /quick4 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  std::string all = conn.readAll();
  // Finds the target and body followed by " on ", and returns the thread id up to the line feed.
  // When the line is absent it returns "(missing)". For /quick1 the body is empty, so the text
  // searched for is "/quick1  on ".
  auto servedOn = [&](const std::string& line) {
    size_t at = all.find(line + " on ");
    if (at == std::string::npos) return std::string("(missing)");
    // Skips the line plus the four characters of " on ".
    at += line.size() + 4;
    return all.substr(at, all.find('\n', at) - at);
  };
  std::string loop = servedOn("/quick1 ");
  EXPECT_NE(loop, "(missing)") << all;
  // Quick requests without a body all run on the same thread, the loop.
  EXPECT_EQ(servedOn("/quick2 "), loop);
  EXPECT_EQ(servedOn("/quick4 "), loop);
  EXPECT_NE(servedOn("/slow hello"), loop);
  EXPECT_NE(servedOn("/quick3 abc"), loop);
  EXPECT_NE(servedOn("/quick3 abc"), "(missing)");
  // Replies come back in request order even though different threads serve them.
  EXPECT_LT(all.find("/quick1 "), all.find("/slow hello"));
  EXPECT_LT(all.find("/slow hello"), all.find("/quick2 "));
  EXPECT_LT(all.find("/quick3 abc"), all.find("/quick4 "));
}

TEST(HttpServer, StoppingEndsIdleConnectionsAndWaitsForRequestsBeingServed) {
  // entered tells the test that the slow handler is running; release lets that handler finish.
  std::promise<void> entered, release;
  std::shared_future<void> released = release.get_future().share();
  auto server = HttpServer::bind("127.0.0.1", 0);
  std::atomic<bool> finished = false;
  server->serve(
      [&, released](const Request& req, Response& res) {
        if (req.target == "/slow") {
          entered.set_value();
          released.wait();
          finished = true;
        }
        res.body = "done";
      },
      nullptr, [](const Request& req) { return req.target == "/quick"; });
  RawConnection idle(server->port());
  idle.send("GET /quick HTTP/1.1\r\nHost: x\r\n\r\n");
  // The idle connection has had its reply and now waits on the loop for a next header, which
  // stopping must end.
  EXPECT_NE(idle.readUntil("done"), "");
  auto slow = std::async(std::launch::async,
                         [&] { return sendRaw(server->port(), makeRequest("GET", "/slow")); });
  entered.get_future().wait();
  // The release comes from another thread because server.reset() blocks this one until the slow
  // request is served.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    release.set_value();
  });
  server.reset();  // returns once the slow request is answered
  // The server's destructor returned only after the handler had finished.
  EXPECT_TRUE(finished);
  EXPECT_EQ(slow.get().body, "done");
  EXPECT_EQ(idle.readAll(), "") << "the idle connection was closed";
  releaser.join();
}

}  // namespace
}  // namespace tw
