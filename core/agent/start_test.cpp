/*
 * Tests a real service on a free loopback port over HTTP, with a fake system, spooler and picture
 * driver. SetUp seeds the config file with a station printer named "Loaded" and starts in desktop
 * mode, so each test can see that the settings were loaded and which host mode was chosen.
 */
#include "core/agent/start.h"

#include <gtest/gtest.h>

#include "core/agent/agent.h"
#include "tests/support/fake_picture_driver.h"
#include "tests/support/fake_spooler.h"
#include "tests/support/fake_system.h"
#include "tests/support/http_client.h"

namespace tw {
namespace {

using test::call;
using test::makeRequest;
using test::sendRaw;

class AgentServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This printer value only appears in the status record if start really read the config file.
    system.files["/config/Tagwright Agent/config.json"] = R"({"stationPrinter":"Loaded"})";
    // Port 0 lets the server pick a free port, and port() reports the one it bound.
    service = AgentService::start(agent, "127.0.0.1", 0, HostMode::Desktop);
    ASSERT_TRUE(service);
    port = service->port();
  }

  test::HttpReply raw(const std::string& method, const std::string& target,
                      std::vector<std::pair<std::string, std::string>> headers = {},
                      const std::string& body = "") {
    // HEAD replies are read without a body.
    return sendRaw(port, makeRequest(method, target, headers, body, port), method == "HEAD");
  }

  test::FakeSystem system;
  test::FakeSpooler spooler;
  test::FakePictureDriver driver;
  // The agent is declared after the fakes it refers to, and the service after the agent. So the
  // service is destroyed first, while the agent and fakes still exist.
  Agent agent{system, spooler, driver};
  std::unique_ptr<AgentService> service;
  uint16_t port = 0;
};

TEST_F(AgentServiceTest, StartLoadsSettingsAndLogsTheStartUpLine) {
  test::HttpReply info = raw("GET", "/v1/info");
  EXPECT_EQ(info.status, 200);
  EXPECT_EQ(info.header("Content-Type"), "application/json");
  EXPECT_EQ(info.header("Cache-Control"), "no-store");
  EXPECT_NE(info.body.find("\"host\":\"desktop\""), std::string::npos);
  EXPECT_NE(info.body.find("\"printer\":\"Loaded\""), std::string::npos);
  EXPECT_TRUE(info.body.ends_with("}\n"));

  test::HttpReply log = raw("GET", "/v1/log", {{"Host", "localhost:41951"}});
  EXPECT_EQ(log.status, 200);
  // The start-up line is the only entry so far: one log line per successful start.
  ASSERT_EQ(agent.log.lines().size(), 1u);
  // substr(8) skips the leading time of day. For example "15:04:05" is 8 characters, which leaves
  // the separator and the message.
  EXPECT_EQ(agent.log.lines()[0].substr(8),
            " \xc2\xb7 Tagwright Print Agent 1.2.0 started on http://127.0.0.1:41951/ (desktop)");
  // The log endpoint answers with a JSON array of the log lines, followed by a newline.
  EXPECT_EQ(log.body, "[\"" + agent.log.lines()[0] + "\"]\n");
}

TEST_F(AgentServiceTest, ASecondStartOnATakenPortLoadsAndLogsNothing) {
  test::FakeSystem otherSystem;
  otherSystem.files["/config/Tagwright Agent/config.json"] = R"({"stationPrinter":"X"})";
  Agent other(otherSystem, spooler, driver);
  // The first service still holds this port, so start fails at the bind.
  EXPECT_EQ(AgentService::start(other, "127.0.0.1", port, HostMode::Desktop), nullptr);
  EXPECT_TRUE(other.log.lines().empty());
  CfgLock held = other.settings.lock();
  // An empty printer shows that the other config, with printer "X", was never loaded. hostMode was
  // still set, because that happens before the bind.
  EXPECT_EQ(other.settings.config(held).StationPrinter, "");
  EXPECT_EQ(other.hostMode, "desktop");
}

TEST_F(AgentServiceTest, RouterAnswersUnknownPathsAndWrongMethodsAfterTheGuard) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* allow;
    const char* body;
  } cases[] = {
      {"GET", "/index.html", 404, "", "404 page not found\n"},
      {"GET", "/v1/info/", 404, "", "404 page not found\n"},
      {"GET", "/V1/INFO", 404, "", "404 page not found\n"},
      {"POST", "/v1/info", 405, "GET, HEAD", "Method Not Allowed\n"},
      {"GET", "/v1/open", 405, "POST", "Method Not Allowed\n"},
      {"DELETE", "/v1/reset", 405, "POST", "Method Not Allowed\n"},
      {"GET", "/v1/info?x=1", 200, "", nullptr},
  };
  for (const Case& c : cases) {
    test::HttpReply r = call(port, c.method, c.target);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target;
    EXPECT_EQ(r.header("Allow"), c.allow) << c.target;
    if (c.body) {
      EXPECT_EQ(r.body, c.body) << c.target;
      EXPECT_EQ(r.header("Content-Type"), "text/plain; charset=utf-8");
      EXPECT_EQ(r.header("X-Content-Type-Options"), "nosniff");
    }
  }
  // The guard comes first: a foreign host gets 403 even for unknown paths.
  EXPECT_EQ(raw("GET", "/nothing", {{"Host", "evil.example:41951"}}).status, 403);
}

TEST_F(AgentServiceTest, TheRootServesTheAgentPage) {
  test::HttpReply page = raw("GET", "/");
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
  // Only the length of the policy header is checked, not its text.
  EXPECT_EQ(page.header("Content-Security-Policy").size(), 109u);
  EXPECT_FALSE(page.hasHeader("Cache-Control"));
  EXPECT_TRUE(page.body.starts_with("<!doctype html>"));
  // The first '@' in the page must be the one that begins "@media"; no other '@' comes before it.
  EXPECT_EQ(page.body.find('@'), page.body.find("@media"));  // every build-time text filled in
  EXPECT_EQ(raw("GET", "/index.html").status, 404);
}

TEST_F(AgentServiceTest, HeadAnswersGetRoutesWithHeadersOnly) {
  test::HttpReply get = raw("GET", "/v1/info");
  // A HEAD request passes only with the custom header; without it the reply is 400. Its
  // Content-Length matches the GET body length, but no body is sent.
  test::HttpReply head = raw("HEAD", "/v1/info", {{"X-Tagwright", "1"}});
  EXPECT_EQ(head.status, 200);
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(head.header("Content-Length"), std::to_string(get.body.size()));
  EXPECT_EQ(raw("HEAD", "/v1/info").status, 400);
}

TEST_F(AgentServiceTest, PreflightFromAPageAndCorsOnTheRealReply) {
  // A preflight gets 204 with the origin echoed back even for a path that has no route. The later
  // real reply also echoes the origin and sends Vary: Origin.
  test::HttpReply pre =
      raw("OPTIONS", "/not/a/route",
          {{"Origin", "http://localhost:3000"}, {"Access-Control-Request-Method", "POST"}});
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(pre.body, "");
  EXPECT_EQ(pre.header("Access-Control-Allow-Origin"), "http://localhost:3000");
  test::HttpReply get = raw("GET", "/v1/info", {{"Origin", "https://tagwright.example"}});
  EXPECT_EQ(get.status, 200);
  EXPECT_EQ(get.header("Access-Control-Allow-Origin"), "https://tagwright.example");
  EXPECT_EQ(get.header("Vary"), "Origin");
}

TEST_F(AgentServiceTest, ResetFromTheWebApplicationIsRefusedEvenThoughTheGuardAdmitsIt) {
  test::HttpReply r = raw("POST", "/v1/reset",
                          {{"X-Tagwright", "1"}, {"Origin", "https://tagwright.example"}}, "{}");
  EXPECT_EQ(r.status, 403);
  EXPECT_EQ(r.body, "{\"error\":\"reset the agent from its own page\"}\n");
  test::HttpReply own =
      raw("POST", "/v1/reset", {{"X-Tagwright", "1"}, {"Origin", "http://127.0.0.1:41951"}}, "{}");
  EXPECT_EQ(own.status, 200);
  EXPECT_NE(own.body.find("\"printer\":\"\""), std::string::npos);
  EXPECT_EQ(agent.log.lines().size(), 2u);
}

TEST_F(AgentServiceTest, AnOversizedBodyIsCutAndRefused) {
  // The URL is more than 84 MiB long. The reply is the usual refusal of an unusable link, not a
  // size error, and no link is opened.
  std::string body = R"({"url":"https://x.example/)" + std::string(84 * 1024 * 1024, 'a') + "\"}";
  test::HttpReply r = call(port, "POST", "/v1/open", body);
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body, "{\"error\":\"only web, mail and phone links can be opened\"}\n");
  EXPECT_TRUE(system.openedLinks.empty());
}

}  // namespace
}  // namespace tw
