// The client's side of Beast, for the one small loopback GET the entry needs (a file of its
// own, so it compiles beside the server rather than after it).
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/agent/server.h"

namespace tw {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

}  // namespace

std::optional<LoopbackReply> getFromLoopback(uint16_t port, const std::string& target,
                                             std::chrono::milliseconds limit) {
  asio::io_context ioc{1};
  beast::tcp_stream stream(ioc);
  http::request<http::empty_body> request{http::verb::get, target, 11};
  request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  request.keep_alive(false);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(64 * 1024);
  beast::error_code result = asio::error::timed_out;
  stream.expires_after(limit);
  stream.async_connect(tcp::endpoint(asio::ip::address_v4::loopback(), port),
                       [&](beast::error_code ec) {
                         if (ec) return void(result = ec);
                         http::async_write(stream, request, [&](beast::error_code ec, size_t) {
                           if (ec) return void(result = ec);
                           http::async_read(stream, buffer, parser,
                                            [&](beast::error_code ec, size_t) { result = ec; });
                         });
                       });
  ioc.run();
  if (result && result != http::error::body_limit) return std::nullopt;
  return LoopbackReply{static_cast<int>(parser.get().result_int()), parser.get().body()};
}

}  // namespace tw
