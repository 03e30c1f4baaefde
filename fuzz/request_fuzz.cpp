// Raw request bytes through the HTTP parser, the request guard, the router and every
// handler, on an agent whose platform is the tests' fakes.
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/agent/http.h"
#include "core/agent/routes.h"
#include "tests/support/agent_fixture.h"

namespace http = boost::beast::http;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  http::request_parser<http::string_body> parser;
  parser.header_limit(64 * 1024);
  parser.body_limit(1 << 20);
  boost::beast::error_code ec;
  parser.put(boost::asio::buffer(data, size), ec);
  if (ec || !parser.is_header_done()) return 0;
  if (!parser.is_done()) parser.put_eof(ec);

  auto& head = parser.get();
  tw::Request req;
  req.method = std::string(head.method_string());
  req.target = std::string(head.target());
  for (const auto& field : head) {
    req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
  }
  // Network printers would send jobs over TCP to any address: the fuzzer stays in memory.
  if (req.path().starts_with("/v1/network")) return 0;
  std::string body = head.body();
  req.bodyReader = [&body](std::string& out, size_t limit) {
    out = body.substr(0, limit);
    return tw::ok();
  };

  tw::test::AgentFixture fixture;
  fixture.spooler.printers = {{"Zebra", "", ""}};
  tw::Response res;
  tw::routes(fixture.agent)(req, res);
  return 0;
}
