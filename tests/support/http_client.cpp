/*
 * Gives tests a bare HTTP/1.1 client. makeRequest writes the request bytes, sendRaw sends them on
 * a fresh loopback connection and parses one reply with Boost.Beast, and call joins the two with
 * the headers the agent's page uses. Every failure to connect, send or read leaves status 0, so
 * tests check the status instead of catching errors.
 */
#include "tests/support/http_client.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "core/base/text.h"

namespace tw::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

std::string HttpReply::header(const std::string& name) const {
  for (const auto& [k, v] : headers) {
    if (equalFoldAscii(k, name)) return v;
  }
  return "";
}

// Unlike header, tells an empty value apart from an absent header.
bool HttpReply::hasHeader(const std::string& name) const {
  for (const auto& h : headers) {
    if (equalFoldAscii(h.first, name)) return true;
  }
  return false;
}

HttpReply sendRaw(uint16_t port, const std::string& raw, bool head) {
  HttpReply reply;
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  beast::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return reply;
  asio::write(socket, asio::buffer(raw), ec);
  if (ec) return reply;
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // No limit on the body size, so large replies are read whole.
  parser.body_limit(boost::none);
  // For HEAD the parser expects no body, even when Content-Length is given.
  parser.skip(head);
  http::read(socket, buffer, parser, ec);
  if (ec) return reply;
  auto& res = parser.get();
  reply.status = res.result_int();
  for (const auto& f : res) reply.headers.emplace_back(f.name_string(), f.value());
  reply.body = res.body();
  // True when the reply asks to close, such as with Connection: close or as HTTP/1.0 without
  // keep-alive.
  reply.closed = !res.keep_alive();
  return reply;
}

std::string makeRequest(const std::string& method, const std::string& target,
                        const std::vector<std::pair<std::string, std::string>>& headers,
                        const std::string& body, uint16_t port) {
  std::string raw = method + " " + target + " HTTP/1.1\r\n";
  bool hasHost = false;
  for (const auto& [k, v] : headers) {
    // Host is detected case-insensitively; a given Host is sent as is and no second one is added.
    hasHost = hasHost || equalFoldAscii(k, "Host");
    raw += k + ": " + v + "\r\n";
  }
  if (!hasHost) raw += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  // An empty POST still gets "Content-Length: 0", which other empty requests leave out.
  if (!body.empty() || method == "POST") {
    raw += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  }
  // Always asks the server to close, so there is one request per connection.
  raw += "Connection: close\r\n\r\n" + body;
  return raw;
}

HttpReply call(uint16_t port, const std::string& method, const std::string& target,
               const std::string& body) {
  std::vector<std::pair<std::string, std::string>> headers = {{"X-Tagwright", "1"}};
  // The JSON content type is only sent along with a body.
  if (!body.empty()) headers.emplace_back("Content-Type", "application/json");
  return sendRaw(port, makeRequest(method, target, headers, body, port), method == "HEAD");
}

}  // namespace tw::test
