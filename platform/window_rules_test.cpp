#include "platform/window_rules.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(WindowRulesTest, PlainHttpReachesOnlyTheLoopbackAgent) {
  const struct {
    const char* url;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:41951/v1/printers", true},
      {"http://127.0.0.1/", true},
      {"http://localhost:41951/v1/print", true},
      {"http://localhost/x?y=1", true},
      {"https://tagwright.example/app", true},  // not plain http
      {"data:text/plain,hi", true},
      {"http://example.com/", false},
      {"http://127.0.0.1.example.com/", false},
      {"http://localhost.example.com:41951/", false},
      {"http://127.0.0.1:41951@example.com/", false},  // user-info
      {"http://user@127.0.0.1:41951/", false},
      {"http://127.0.0.1:/", false},                // empty port
      {"http://127.0.0.1:41951:80/", false},        // two colons
      {"http://127.0.0.1%2f@example.com/", false},  // encoded slash
      {"http://example.com/@127.0.0.1/", false},
      {"http://127.0.0.1", false},  // never canonical: no path
      {"HTTP://example.com/", false},
      {"http://[::1]:41951/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plainHttpAllowed(c.url), c.allowed) << c.url;
}

TEST(WindowRulesTest, OriginsAreSchemeHostAndPort) {
  const struct {
    const char* url;
    const char* origin;
  } cases[] = {
      {"https://tagwright.example/app?x=1", "https://tagwright.example"},
      {"https://Tagwright.Example:443/", "https://tagwright.example"},
      {"https://tagwright.example:8443/#a", "https://tagwright.example:8443"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"https://someone@tagwright.example/", "https://tagwright.example"},
      {"https://tagwright.example", "https://tagwright.example"},
      {"about:blank", ""},
      {"https:///path", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(originOf(c.url), c.origin) << c.url;
}

TEST(WindowRulesTest, LocalNetworkAccessIsForTheWebServiceAlone) {
  const std::vector<std::string> web = {"https://tagwright.example",
                                        "https://www.tagwright.example"};
  using enum PermissionAnswer;
  const struct {
    const char* url;
    PermissionKind kind;
    PermissionAnswer answer;
  } cases[] = {
      {"https://tagwright.example/designer", PermissionKind::LocalNetworkAccess, Allow},
      {"https://www.tagwright.example/", PermissionKind::LocalNetworkAccess, Allow},
      {"https://TAGWRIGHT.example:443/x", PermissionKind::LocalNetworkAccess, Allow},
      {"https://evil.example/", PermissionKind::LocalNetworkAccess, Deny},
      {"https://tagwright.example.evil.example/", PermissionKind::LocalNetworkAccess, Deny},
      {"http://tagwright.example/", PermissionKind::LocalNetworkAccess, Deny},  // not https
      {"https://tagwright.example:8443/", PermissionKind::LocalNetworkAccess, Deny},
      {"https://tagwright-start.example/", PermissionKind::LocalNetworkAccess, Deny},
      {"", PermissionKind::LocalNetworkAccess, Deny},
      {"https://tagwright.example/", PermissionKind::Other, AsTheWebViewWould},
      {"https://evil.example/", PermissionKind::Other, AsTheWebViewWould},
  };
  for (const auto& c : cases) EXPECT_EQ(decidePermission(c.url, c.kind, web), c.answer) << c.url;
}

TEST(WindowRulesTest, SizesScaleWithTheMonitorsDpi) {
  EXPECT_EQ(pixelsFromDip(1400, 144), 2100);
  EXPECT_EQ(pixelsFromDip(900, 120), 1125);
  EXPECT_EQ(pixelsFromDip(1400, 96), 1400);
  EXPECT_EQ(pixelsFromDip(-100, 144), -150);
  EXPECT_EQ(dipFromPixels(2100, 144), 1400);
  EXPECT_EQ(dipFromPixels(1125, 120), 900);
  EXPECT_EQ(dipFromPixels(901, 168), 515);  // 514.857… rounds up
  EXPECT_EQ(dipFromPixels(1400, 0), 1400);  // no DPI known: taken as it is
}

}  // namespace
}  // namespace tw
