// Asks the holder of the agent's port who it is: one small GET with Beast's client side.
#include "core/agent/port_holder.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <optional>
#include <string>

#include "core/base/identity.h"
#include "core/json/decoder.h"

namespace tw {

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct InfoName {
  std::string Name;
};

struct Reply {
  int status = 0;
  std::string body;
};

// A plain GET sent to 127.0.0.1:port as a local program would send it (Host
// 127.0.0.1:port); none when no whole reply came within `limit`. The body is read up to
// 64 KiB.
std::optional<Reply> getFromLoopback(uint16_t port, const std::string& target,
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
  return Reply{static_cast<int>(parser.get().result_int()), parser.get().body()};
}

}  // namespace

}  // namespace tw

namespace tw::json {
template <>
struct Describe<InfoName> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&InfoName::Name>("name")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
}  // namespace tw::json

namespace tw {

PortHolder askPortHolder(uint16_t port, std::chrono::milliseconds limit) {
  std::optional<Reply> reply = getFromLoopback(port, "/v1/info", limit);
  if (!reply) return PortHolder::NoAnswer;
  InfoName info;
  bool wellFormed = false;
  (void)json::decode(reply->body, info, &wellFormed);
  return reply->status == 200 && wellFormed && info.Name == AgentName ? PortHolder::Agent
                                                                      : PortHolder::OtherProgram;
}

}  // namespace tw
