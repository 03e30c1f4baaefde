// The desktop window under a real window manager on a virtual display (scripts/with-display.sh):
// its saved placement, one window per user, the start page and loopback from the web app.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/e2e/program.h"
#include "tests/support/desktop.h"
#include "tests/support/fake_web_service.h"
#include "tests/support/temp_dir.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The share of the screen in the start page's button colour (#f97316).
double buttonColourShare() {
  // Screenshots the root window in two tones: pixels within 4 % of the button colour become white
  // and all others black. The image's mean is then the share of button-coloured pixels.
  std::string share = shell(
      "import -window root png:- | convert png:- -fuzz 4% -fill black +opaque '#f97316' "
      "-fill white -opaque '#f97316' -format '%[fx:mean]' info:");
  // No output counts as none of the colour.
  return share.empty() ? 0 : std::stod(share);
}

// gtest builds a new fixture for each test, so each test gets its own home folder and fake web
// service, and saved placements never carry over.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Creating the data folder first lets saved() write window.json before the program starts.
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (scripts/with-display.sh)";
    fs::create_directories(home.path() / "data/Tagwright");
  }
  void saved(const std::string& json) {
    std::ofstream(home.path() / "data/Tagwright/window.json") << json;
  }
  std::string savedText() {
    std::ifstream in(home.path() / "data/Tagwright/window.json");
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::unique_ptr<Program> start(std::vector<std::string> args = {"-portable"}) {
    // The start and probe addresses point the program at the fake service.
    return std::make_unique<Program>(
        home.path(), args,
        std::vector<std::string>{"TAGWRIGHT_START_URL=" + web.origin() + "/app",
                                 "TAGWRIGHT_PROBE_URL=" + web.origin() + "/manifest.webmanifest"});
  }
  // Starts the program and waits until the web application stand-in has loaded.
  std::unique_ptr<Program> open() {
    auto p = start();
    // EXPECT rather than ASSERT, so the program is still returned and closed when the page does
    // not load.
    EXPECT_TRUE(web.waitForReport("history=1")) << p->stderrText();
    EXPECT_TRUE(waitUntil([] { return windowGeometry().has_value(); }));
    return p;
  }
  void close(Program& p) {
    // Closes the window by its title, so the program saves its placement on the way out.
    shell("wmctrl -c Tagwright");
    EXPECT_EQ(p.waitExit(10s), 0) << p.stderrText();
  }

  // home is declared before web, so it outlives web during teardown.
  TempDir home;
  FakeWebService web;
};

TEST_F(WindowTest, FirstStartIsCentredAtTheDefaultSizeAndSavesOnClose) {
  auto p = open();
  Geometry g = *windowGeometry();
  EXPECT_EQ(g.w, 1400);
  EXPECT_EQ(g.h, 900);
  // Only the centre is checked, against 960, 540, the middle of a 1920 × 1080 display.
  EXPECT_NEAR(g.x + g.w / 2, 960, 20);
  EXPECT_NEAR(g.y + g.h / 2, 540, 40);
  close(*p);
  std::string text = savedText();
  // Only the size and the maximised flag are compared, because the position depends on where the
  // window manager put the window.
  EXPECT_TRUE(text.ends_with(R"(,"W":1400,"H":900,"Max":false})")) << text;
}

TEST_F(WindowTest, ASavedPlacementComesBackWithoutDrift) {
  saved(R"({"X":100,"Y":80,"W":1000,"H":700,"Max":false})");
  // Two open-and-close cycles show that restoring and saving leave the numbers unchanged each
  // time.
  for (int cycle = 0; cycle < 2; ++cycle) {
    auto p = open();
    Geometry g = *windowGeometry();
    EXPECT_EQ(g.w, 1000);
    EXPECT_EQ(g.h, 700);
    close(*p);
    EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1000,"H":700,"Max":false})") << cycle;
  }
}

TEST_F(WindowTest, APositionOnNoPresentMonitorOpensCentred) {
  saved(R"({"X":5000,"Y":3000,"W":1000,"H":700,"Max":false})");  // a screen since unplugged
  auto p = open();
  Geometry g = *windowGeometry();
  // A saved spot that lies off every screen is dropped and the window is centred.
  EXPECT_NEAR(g.x + g.w / 2, 960, 20);
  EXPECT_NEAR(g.y + g.h / 2, 540, 40);
  close(*p);
}

TEST_F(WindowTest, ASizeBelowTheMinimumOpensAtTheDefaultSizeWhereItWas) {
  saved(R"({"X":100,"Y":80,"W":800,"H":700,"Max":false})");
  auto p = open();
  close(*p);
  // A width of 800 is below the minimum, so both sides fall back to 1400 × 900 while X and Y are
  // kept.
  EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1400,"H":900,"Max":false})");
}

TEST_F(WindowTest, AMemberOfTheWrongTypeKeepsItsDefault) {
  // Max is missing as well. W, being a string, falls back to 1400, while H keeps 700.
  saved(R"({"X":100,"Y":80,"W":"wide","H":700})");
  auto p = open();
  EXPECT_EQ(windowGeometry()->w, 1400);
  EXPECT_EQ(windowGeometry()->h, 700);
  close(*p);
}

TEST_F(WindowTest, MaximisedStaysMaximisedAndKeepsTheNormalPlacement) {
  saved(R"({"X":100,"Y":80,"W":1000,"H":700,"Max":true})");
  auto p = open();
  // Wider than 1800 on the 1920-wide display means maximised.
  EXPECT_TRUE(waitUntil([] { return windowGeometry()->w > 1800; }));
  close(*p);
  // The normal placement is saved unchanged next to Max.
  EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1000,"H":700,"Max":true})");
}

TEST_F(WindowTest, TheWindowCannotBeMadeSmallerThanTheMinimum) {
  auto p = open();
  shell("xdotool windowsize " + windowId() + " 500 400");
  // Gives the window manager time to apply or refuse the resize.
  std::this_thread::sleep_for(500ms);
  Geometry g = *windowGeometry();
  EXPECT_GE(g.w, 900);
  EXPECT_GE(g.h, 600);
  close(*p);
}

TEST_F(WindowTest, ASecondStartBringsTheWindowBackAndEnds) {
  auto first = open();
  // Minimised first, so the test can see the second start restore the window.
  shell("xdotool windowminimize " + windowId());
  ASSERT_TRUE(waitUntil([] { return minimised(windowId()); }));
  auto second = start();
  EXPECT_EQ(second->waitExit(10s), 0);
  // The second start finds the running agent, hands over to it and exits.
  EXPECT_NE(second->stderrText().find("Print Agent already running; using it"), std::string::npos);
  EXPECT_TRUE(waitUntil([] { return !minimised(windowId()); }));
  // A single request for /app shows the window was reused, not loaded again.
  EXPECT_EQ(web.requestsFor("/app"), 1) << "no second window";
  close(*first);
}

TEST_F(WindowTest, ABackgroundStartShowsItsWindowWhenAskedAndHidesItOnClose) {
  auto agent = start({"-portable", "-background"});
  // Long enough for a window to appear, had one been shown.
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(windowGeometry().has_value()) << "no window at a background start";
  auto later = start();
  EXPECT_EQ(later->waitExit(10s), 0) << later->stderrText() << agent->stderrText();
  EXPECT_TRUE(web.waitForReport("history=1"));
  ASSERT_TRUE(waitUntil([] { return windowGeometry().has_value(); }));
  shell("wmctrl -c Tagwright");
  EXPECT_TRUE(waitUntil([] { return !windowGeometry().has_value(); }));
  // Closing only hid the window: the agent is still alive a second later. It must be ended with
  // SIGTERM, and then it exits with 0.
  EXPECT_EQ(agent->waitExit(1s), std::nullopt) << "the agent keeps running";
  agent->signal(SIGTERM);
  EXPECT_EQ(agent->waitExit(), 0);
}

TEST_F(WindowTest, TheStartPageOffersTryAgainWhileTheServiceIsDown) {
  // Nothing listens on the start page's addresses.
  auto p = std::make_unique<Program>(
      home.path(), std::vector<std::string>{"-portable"},
      std::vector<std::string>{"TAGWRIGHT_START_URL=http://127.0.0.1:1/app",
                               "TAGWRIGHT_PROBE_URL=http://127.0.0.1:1/manifest.webmanifest"});
  // 0.0005 of a 1920 × 1080 screen is about 1037 pixels of button colour, enough to mean the
  // offline panel and its button are showing.
  EXPECT_TRUE(waitUntil([] { return buttonColourShare() > 0.0005; })) << "the offline panel";
  shell("wmctrl -c Tagwright");
  EXPECT_EQ(p->waitExit(10s), 0);
}

TEST_F(WindowTest, TryAgainHasTheFocusAndGoesOnOnceTheServiceAnswers) {
  // With a Silent probe no answer comes, so the start page keeps waiting instead of failing at
  // once.
  web.setProbe(FakeWebService::Probe::Silent);
  auto p = start();
  std::this_thread::sleep_for(3s);
  // At 3 s the panel must not show yet. It must show by 8 s, which the 10 s wait covers.
  EXPECT_LT(buttonColourShare(), 0.0005) << "still waiting before 8 s";
  EXPECT_TRUE(waitUntil([] { return buttonColourShare() > 0.0005; }, 10s)) << "offline after 8 s";
  web.setProbe(FakeWebService::Probe::Answer);
  // Return goes to the focused control, so the page loads only if Try again held the focus.
  shell("xdotool windowactivate --sync " + windowId() + " key --clearmodifiers Return");
  EXPECT_TRUE(web.waitForReport("history=1")) << "Try again was focused and went on";
  close(*p);
}

TEST_F(WindowTest, AnErrorStatusFromTheServiceStillCountsAsReachable) {
  // NotFound answers with an error status, and open() still expects the app to load.
  web.setProbe(FakeWebService::Probe::NotFound);
  auto p = open();
  close(*p);
}

TEST_F(WindowTest, TheWebAppReachesTheAgentOnLoopbackButNoOtherPlainHttpHost) {
  FakeWebService other(0, "127.0.0.2");
  // Another plain-http address (127.0.0.2 is loopback too, but not the agent's address).
  std::string otherUrl = "http://127.0.0.2:" + std::to_string(other.port()) + "/ping";
  // The fake web app is told to fetch this address, and the fetch should be refused.
  web.setForbiddenAddress(otherUrl);
  auto p = open();
  EXPECT_TRUE(web.waitForReport("agent=ok"));
  EXPECT_TRUE(web.waitForReport("other=failed"));
  // No request reached the other host, so the refusal happened before anything was sent.
  EXPECT_EQ(other.requestsFor("/ping"), 0);
  close(*p);
}

TEST_F(WindowTest, AnotherPlainHttpHostCannotPassForTheAgentWithUserInfo) {
  FakeWebService other(0, "127.0.0.2");
  std::string at = "127.0.0.2:" + std::to_string(other.port()) + "/ping";
  // Each names another host, after user-info that looks like the agent's address.
  std::vector<std::string> pictures = {
      "http://127.0.0.1:1@" + at,
      "http://127.0.0.1@" + at,
      "http://localhost:1@" + at,
      "http://LOCALHOST@" + at,
      "http://127.0.0.1:@" + at,
      "http://127.0.0.1:1:2@" + at,
      "http://localhost%2f@" + at,
      // ...and one that names the agent only after a "/@" in its path.
      "http://" + at + "/@127.0.0.1:41951/",
  };
  // The fake web app tries each picture address and reports the result by its index.
  web.setForbiddenPictures(pictures);
  auto p = open();
  EXPECT_TRUE(web.waitForReport("agent=ok"));
  for (size_t i = 0; i < pictures.size(); ++i) {
    // picture<i>=failed reports that the i-th address did not load.
    EXPECT_TRUE(web.waitForReport("picture" + std::to_string(i) + "=failed")) << pictures[i];
  }
  EXPECT_EQ(other.requestsFor("/ping"), 0);
  close(*p);
}

}  // namespace
}  // namespace tw::test
