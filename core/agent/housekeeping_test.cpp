/*
 * Tests the openableLink filter and three housekeeping handlers: handleOpen, handleAutoStart and
 * handleReset. Each handler runs against an Agent built over a fake system, spooler and picture
 * driver. Requests come from post(), which hands a fixed body to the handler through bodyReader.
 * Afterwards the tests check what the fakes recorded, such as opened links, and what the agent's
 * settings and log hold.
 */
#include "core/agent/housekeeping.h"

#include <gtest/gtest.h>

#include "core/agent/agent.h"
#include "tests/support/fake_picture_driver.h"
#include "tests/support/fake_spooler.h"
#include "tests/support/fake_system.h"

namespace tw {
namespace {

TEST(OpenLink, OnlyWebMailAndPhoneLinksUpTo4000Bytes) {
  std::string longest = "https://" + std::string(3992, 'a');
  ASSERT_EQ(longest.size(), 4000u);
  for (const std::string& link :
       {longest, std::string("http://"), std::string("tel:"), std::string("mailto:a@b.example"),
        std::string("https://x.example/?q=<>")}) {
    EXPECT_TRUE(openableLink(link)) << link;
  }
  for (const std::string& link :
       {longest + "a", std::string(""), std::string("HTTPS://x"), std::string("Tel:1"),
        std::string("MAILTO:a"), std::string("file:///etc/passwd"), std::string("data:text/html,x"),
        std::string("ftp://x"), std::string(" https://x"), std::string("javascript:alert(1)")}) {
    EXPECT_FALSE(openableLink(link)) << link;
  }
}

// Every request carries Host localhost, and an Origin header is added only when origin is
// non-empty. The default request therefore looks like one from a local program rather than from a
// browser page. The reader ignores its limit and returns the whole body.
Request post(std::string body, std::string origin = "") {
  Request req;
  req.method = "POST";
  req.headers = {{"Host", "localhost"}};
  if (!origin.empty()) req.headers.emplace_back("Origin", origin);
  req.bodyReader = [body](std::string& out, size_t) {
    out = body;
    return ok();
  };
  return req;
}

TEST(Housekeeping, OpenHandsAcceptedLinksToTheSystem) {
  test::FakeSystem system;
  test::FakeSpooler spooler;
  test::FakePictureDriver driver;
  Agent agent(system, spooler, driver);
  Response res;
  // The key is written "URL" in upper case and is still accepted, so keys are matched without
  // regard to case.
  handleOpen(agent, post(R"({"URL":"tel:+44123"})"), res);
  EXPECT_EQ(res.status, 200);
  EXPECT_EQ(res.body, "{\"ok\":true}\n");
  // An empty body, broken JSON, a number for url, a refused scheme and a missing url all give the
  // same 400 message. None of them reaches the system, as the final check on openedLinks shows.
  for (const char* body : {"", "{", R"({"url":5})", R"({"url":"file:///x"})", "{}"}) {
    Response refused;
    handleOpen(agent, post(body), refused);
    EXPECT_EQ(refused.status, 400) << body;
    EXPECT_EQ(refused.body, "{\"error\":\"only web, mail and phone links can be opened\"}\n");
  }
  EXPECT_EQ(system.openedLinks, std::vector<std::string>{"tel:+44123"});
}

TEST(Housekeeping, AutoStartSwitchesTheEntryAndReportsFailures) {
  test::FakeSystem system;
  test::FakeSpooler spooler;
  test::FakePictureDriver driver;
  Agent agent(system, spooler, driver);
  Response on;
  handleAutoStart(agent, post(R"({"on":true})"), on);
  EXPECT_EQ(on.status, 200);
  EXPECT_NE(on.body.find("\"autoStart\":true"), std::string::npos);
  Response off;
  // An empty object turns auto-start off, so a missing "on" counts as false. A string value for
  // "on" is refused with 400.
  handleAutoStart(agent, post("{}"), off);
  EXPECT_NE(off.body.find("\"autoStart\":false"), std::string::npos);
  Response bad;
  handleAutoStart(agent, post(R"({"on":"yes"})"), bad);
  EXPECT_EQ(bad.status, 400);
  // Once the fake system reports an error, the handler answers 500 and uses that error text as the
  // message.
  system.autoStartError = "Permission denied";
  Response failed;
  handleAutoStart(agent, post(R"({"on":true})"), failed);
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, "{\"error\":\"Permission denied\"}\n");
}

TEST(Housekeeping, ResetOnlyFromTheAgentsOwnPageOrALocalProgram) {
  struct Case {
    const char* origin;
    bool allowed;
  } cases[] = {
      {"", true},
      {"http://localhost:41951", true},
      {"http://127.0.0.1:41951", true},
      {"http://localhost:41951/", false},
      {"http://LOCALHOST:41951", false},
      {"http://127.0.0.1:3000", false},
      {"http://127.0.0.1", false},
      {"https://tagwright.example", false},
  };
  for (const Case& c : cases) {
    test::FakeSystem system;
    test::FakeSpooler spooler;
    test::FakePictureDriver driver;
    Agent agent(system, spooler, driver);
    // Config is loaded and a token set first, so that a reset has a pairing to clear. The token is
    // written under the settings lock, which is released at the closing brace before the handler
    // runs.
    agent.settings.loadConfig();
    {
      CfgLock held = agent.settings.lock();
      agent.settings.config(held).StationToken = "code";
    }
    Response res;
    handleReset(agent, post("{}", c.origin), res);
    CfgLock held = agent.settings.lock();
    // An allowed reset clears the token and logs exactly one line. A refused one leaves the token
    // in place and logs nothing.
    if (c.allowed) {
      EXPECT_EQ(res.status, 200) << c.origin;
      EXPECT_TRUE(agent.settings.config(held).StationToken.empty());
      ASSERT_EQ(agent.log.lines().size(), 1u);
      EXPECT_TRUE(agent.log.lines()[0].ends_with(
          "Agent reset to factory settings: network printers and phone pairing removed"));
    } else {
      EXPECT_EQ(res.status, 403) << c.origin;
      EXPECT_EQ(res.body, "{\"error\":\"reset the agent from its own page\"}\n");
      EXPECT_EQ(agent.settings.config(held).StationToken, "code");
      EXPECT_TRUE(agent.log.lines().empty());
    }
  }
}

}  // namespace
}  // namespace tw
