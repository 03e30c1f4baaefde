// Raw delivery to network label printers, and questions to them (Boost.Asio is kept inside
// this file).
#include "core/printing/tcp_send.h"

#include <array>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <functional>
#include <vector>

#include "core/base/format.h"
#include "core/base/text.h"

namespace tw {

namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// One limit covers resolving and connecting together.
constexpr auto kConnectLimit = std::chrono::seconds(6);
constexpr size_t kPiece = 1 << 20;
// The upper bound on the bytes kept from one reply.
constexpr size_t kMaxReply = 4096;

Error unreachableError(const std::string& name, const std::string& host, int64_t port) {
  return Error(Sprintf("can't reach %s at %s:%d. Check it is on and on the same network",
                       quotable(name), quotable(host), port));
}

// Resolves and dials under one 6-second limit; false when no connection came of it. A host
// with a colon is taken as an IPv6 literal, exactly as typed.
bool connectWithin(asio::io_context& ioc, tcp::socket& socket, const std::string& host,
                   int64_t port) {
  // An out-of-range port fails before any name resolution.
  if (port < 1 || port > 65535) return false;
  tcp::resolver resolver(ioc);
  asio::steady_timer timer(ioc);
  bool timedOut = false;
  // ec starts out as an error, so the call fails unless a handler cleared it.
  error_code ec = asio::error::would_block;
  timer.expires_after(kConnectLimit);
  timer.async_wait([&](error_code e) {
    // A cancelled timer (the operation finished first) does nothing.
    if (e) return;
    timedOut = true;
    // Cancelling the resolver and closing the socket make the pending resolve or connect complete
    // with an error.
    resolver.cancel();
    error_code ignored;
    socket.close(ignored);
  });
  resolver.async_resolve(host, std::to_string(port),
                         [&](error_code e, tcp::resolver::results_type r) {
                           if (e || timedOut) {
                             // A resolve that returned after the deadline is reported as a
                             // timeout, even if it succeeded.
                             ec = e ? e : asio::error::timed_out;
                             timer.cancel();
                             return;
                           }
                           asio::async_connect(socket, r, [&](error_code e2, const tcp::endpoint&) {
                             // After a timeout the connect's own error (usually "aborted") is
                             // replaced by timed_out.
                             ec = timedOut ? asio::error::timed_out : e2;
                             timer.cancel();
                           });
                         });
  // Runs until the timer and the resolve or connect handlers have all completed. restart lets the
  // caller run the same io_context again.
  ioc.run();
  ioc.restart();
  return !ec;
}

void closeQuietly(tcp::socket& socket) {
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
}

}  // namespace

std::chrono::seconds writeDeadline(uint64_t payloadBytes) {
  // Example: 1,048,576 / 50,000 = 20 whole steps, giving 50 s.
  return std::chrono::seconds(30 + payloadBytes / 50000);
}

Error sendTCP(const std::string& name, const std::string& host, int64_t port,
              const RawPayload& payload) {
  return sendTCPWithin(name, host, port, payload, writeDeadline(payload.size()));
}

Error sendTCPWithin(const std::string& name, const std::string& host, int64_t port,
                    const RawPayload& payload, std::chrono::milliseconds deadline) {
  asio::io_context ioc(1);
  tcp::socket socket(ioc);
  if (!connectWithin(ioc, socket, host, port)) return unreachableError(name, host, port);
  asio::steady_timer timer(ioc);
  bool timedOut = false;
  error_code ec;

  // Write: the whole payload under one deadline reckoned from its total length.
  PayloadCursor cursor(payload);
  std::vector<char> scratch;
  // One deadline covers the whole payload; it is not reset for each piece.
  timer.expires_after(deadline);
  timer.async_wait([&](error_code e) {
    if (e) return;
    timedOut = true;
    error_code ignored;
    // Cancelling aborts the pending write. Its handler records the error, but timedOut is checked
    // first, so the message says "i/o timeout".
    socket.cancel(ignored);
  });
  // Each completed write starts the next one, so only one write is ever pending. The function
  // captures itself by reference and must outlive ioc.run().
  std::function<void()> writeNext = [&] {
    if (cursor.done()) {
      timer.cancel();
      return;
    }
    std::string_view piece = cursor.peek(kPiece, scratch);
    asio::async_write(socket, asio::buffer(piece.data(), piece.size()),
                      [&](error_code e, size_t written) {
                        // Advances by whatever was written before the error is checked.
                        cursor.advance(written);
                        if (e) {
                          ec = e;
                          timer.cancel();
                          return;
                        }
                        writeNext();
                      });
  };
  writeNext();
  ioc.run();

  closeQuietly(socket);
  // A timeout takes precedence over the error it caused.
  if (timedOut) return Error(Sprintf("%s stopped receiving: %v", quotable(name), "i/o timeout"));
  if (ec) return Error(Sprintf("%s stopped receiving: %v", quotable(name), ec.message()));
  return ok();
}

PrinterReply askTCP(const std::string& name, const std::string& host, int64_t port,
                    std::string_view question, const std::function<bool(std::string_view)>& whole,
                    std::chrono::milliseconds readLimit) {
  PrinterReply reply;
  asio::io_context ioc(1);
  tcp::socket socket(ioc);
  if (!connectWithin(ioc, socket, host, port)) {
    reply.outcome = PrinterReply::Outcome::Unreachable;
    reply.unreachable = unreachableError(name, host, port);
    return reply;
  }
  asio::steady_timer timer(ioc);
  // The read limit starts counting before the question is written, so the write time is part of
  // it.
  timer.expires_after(readLimit);
  timer.async_wait([&](error_code e) {
    if (e) return;
    error_code ignored;
    socket.cancel(ignored);
  });
  std::array<char, kMaxReply> buffer;
  std::function<void()> readMore = [&] {
    // Reading stops once `whole` accepts the bytes so far or 4 KiB have arrived. The same check
    // runs before the first read.
    if (reply.bytes.size() >= kMaxReply || whole(reply.bytes)) {
      timer.cancel();
      return;
    }
    // Each read asks for no more than the room left, so the reply never exceeds kMaxReply.
    socket.async_read_some(asio::buffer(buffer.data(), kMaxReply - reply.bytes.size()),
                           [&](error_code e, size_t got) {
                             // Bytes that arrive with an error, such as end-of-stream, are still
                             // kept.
                             reply.bytes.append(buffer.data(), got);
                             if (e) {
                               timer.cancel();
                               return;
                             }
                             readMore();
                           });
  };
  // The question is written first; reading starts only after the write succeeds.
  asio::async_write(socket, asio::buffer(question.data(), question.size()),
                    [&](error_code e, size_t) {
                      if (e) {
                        timer.cancel();
                        return;
                      }
                      readMore();
                    });
  ioc.run();
  closeQuietly(socket);
  // Zero bytes count as Silent, whether the read timed out, the printer closed, or the question
  // could not be written.
  reply.outcome =
      reply.bytes.empty() ? PrinterReply::Outcome::Silent : PrinterReply::Outcome::Answered;
  return reply;
}

}  // namespace tw
