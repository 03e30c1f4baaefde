/*
 * Tests the host and origin checks on accepted and refused spellings. It also wraps a counting
 * handler in the guard to show which requests reach it and which headers each answer carries.
 */
#include "core/agent/guard.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Only the exact lowercase loopback names pass, on any port, even 1.
TEST(Guard, HostMustNameTheLoopbackHost) {
  for (const char* host : {"127.0.0.1:41951", "127.0.0.1", "localhost:41951", "localhost",
                           "[::1]:41951", "[::1]", "::1", "localhost:1"}) {
    EXPECT_TRUE(hostOK(host)) << host;
  }
  // Uppercase, a trailing dot, other loopback or wildcard addresses, text after "]" and suffixed
  // names are all refused.
  for (const char* host : {"", "LOCALHOST:41951", "localhost.:41951", "evil.example:41951",
                           "127.0.0.2:41951", "[::1]x:41951", "127.0.0.1.nip.io", "0.0.0.0"}) {
    EXPECT_FALSE(hostOK(host)) << host;
  }
}

// An origin must match exactly, including the scheme and with no trailing slash.
TEST(Guard, OriginMustBeNoneTheWebServiceOrALoopbackPage) {
  for (const char* origin : {"", "https://tagwright.example", "https://www.tagwright.example",
                             "https://app.tagwright.example", "http://localhost:3000",
                             "http://127.0.0.1", "http://127.0.0.1:41951", "http://localhost"}) {
    EXPECT_TRUE(originOK(origin)) << origin;
  }
  // These are refused: https loopback, a trailing slash, a non-digit port, "null", the plain-http
  // or subdomain form of the web service, a trailing newline, an empty port and non-ASCII bytes in
  // the port.
  for (const char* origin :
       {"https://localhost", "http://127.0.0.1:41951/", "http://localhost:abc", "null",
        "https://tagwright.example/", "http://tagwright.example", "https://evil.tagwright.example",
        "http://localhost:3000\n", "http://localhost:", "http://127.0.0.1:\xd9\xa3"}) {
    EXPECT_FALSE(originOK(origin)) << origin;
  }
}

// Counts handler calls, so a test can tell whether the guard let the request through.
struct Seen {
  int calls = 0;
};

// Wraps a handler that counts its calls and writes "routed" in the guard, then runs one request
// through it.
Response run(const Request& req, Seen& seen) {
  Handler h = guard([&seen](const Request&, Response& res) {
    ++seen.calls;
    res.body = "routed";
  });
  Response res;
  h(req, res);
  return res;
}

Request request(std::string method, std::vector<std::pair<std::string, std::string>> headers) {
  Request req;
  req.method = std::move(method);
  // The guard never looks at the path, so one fixed target serves every case.
  req.target = "/v1/anything";
  req.headers = std::move(headers);
  return req;
}

// A bad Host is refused even on a preflight with an allowed Origin.
TEST(Guard, RefusalComesBeforeEverythingAndCarriesNoCorsHeaders) {
  Seen seen;
  Response res =
      run(request("OPTIONS", {{"Host", "evil:41951"}, {"Origin", "http://localhost"}}), seen);
  EXPECT_EQ(res.status, 403);
  // writeText adds the trailing newline, the plain-text type and nosniff.
  EXPECT_EQ(res.body, "Not allowed\n");
  EXPECT_EQ(res.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(res.header("X-Content-Type-Options"), "nosniff");
  EXPECT_EQ(res.header("Access-Control-Allow-Origin"), "");
  // A good Host with a foreign Origin is refused as well, and neither request reaches the handler.
  res = run(request("GET", {{"Host", "localhost"}, {"Origin", "https://evil.example"}}), seen);
  EXPECT_EQ(res.status, 403);
  EXPECT_EQ(seen.calls, 0);
}

TEST(Guard, PreflightAnswersEveryPathWithCorsHeaders) {
  Seen seen;
  // Header names in lowercase still match, so header lookup here ignores case.
  Response res = run(request("OPTIONS", {{"host", "127.0.0.1:41951"},
                                         {"origin", "http://localhost:3000"},
                                         {"Access-Control-Request-Private-Network", "true"}}),
                     seen);
  EXPECT_EQ(res.status, 204);
  EXPECT_EQ(res.body, "");
  EXPECT_EQ(seen.calls, 0);
  EXPECT_EQ(res.header("Access-Control-Allow-Origin"), "http://localhost:3000");
  EXPECT_EQ(res.header("Vary"), "Origin");
  EXPECT_EQ(res.header("Access-Control-Allow-Headers"), "content-type, x-tagwright");
  EXPECT_EQ(res.header("Access-Control-Allow-Methods"), "GET, POST, DELETE, OPTIONS");
  EXPECT_EQ(res.header("Access-Control-Max-Age"), "600");
  EXPECT_EQ(res.header("Access-Control-Allow-Private-Network"), "true");

  res = run(request("OPTIONS", {{"Host", "localhost"},
                                {"Origin", "http://localhost"},
                                {"Access-Control-Request-Private-Network", "True"}}),
            seen);
  // "True" is not "true", so no private-network grant is given.
  EXPECT_EQ(res.header("Access-Control-Allow-Private-Network"), "");
}

// Each case names the method, the X-Tagwright value and whether the handler must run.
TEST(Guard, EveryMethodButGetNeedsTheCustomHeader) {
  struct Case {
    const char* method;
    const char* value;  // null: header absent
    bool passes;
  } cases[] = {
      {"GET", nullptr, true},  {"POST", nullptr, false}, {"POST", "1", true},
      {"POST", "true", false}, {"POST", "01", false},    {"HEAD", nullptr, false},
      {"HEAD", "1", true},     {"DELETE", "1", true},    {"get", nullptr, false},
      {"PUT", " 1", false},
  };
  for (const Case& c : cases) {
    Seen seen;
    std::vector<std::pair<std::string, std::string>> headers = {{"Host", "localhost"},
                                                                {"Origin", "http://127.0.0.1"}};
    // The header name is lowercase here and still matches.
    if (c.value) headers.emplace_back("x-tagwright", c.value);
    Response res = run(request(c.method, headers), seen);
    EXPECT_EQ(seen.calls, c.passes ? 1 : 0) << c.method << " " << (c.value ? c.value : "-");
    if (!c.passes) {
      EXPECT_EQ(res.status, 400);
      EXPECT_EQ(res.body, "Missing X-Tagwright header\n");
    }
    // CORS headers come with every admitted request that has an Origin, refused or not.
    EXPECT_EQ(res.header("Access-Control-Allow-Origin"), "http://127.0.0.1");
  }
}

// The first X-Tagwright (1) admits the request despite a later 2. The first Host (evil) refuses it
// despite a later localhost.
TEST(Guard, OnlyTheFirstValueOfARepeatedHeaderCounts) {
  Seen seen;
  run(request("POST", {{"Host", "localhost"}, {"X-Tagwright", "1"}, {"X-Tagwright", "2"}}), seen);
  EXPECT_EQ(seen.calls, 1);
  Response res = run(request("GET", {{"Host", "evil"}, {"Host", "localhost"}}), seen);
  EXPECT_EQ(res.status, 403);
}

}  // namespace
}  // namespace tw
