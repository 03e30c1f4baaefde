// Tagwright.exe's window under Wine, on the virtual display with a window manager
// (scripts/with-display.sh): its placement, one window per user, -background, and what it
// shows without the WebView2 Runtime, which Wine does not have.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/desktop.h"
#include "tests/support/http_client.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine.h"

namespace tw::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
// The agent's fixed port.
constexpr uint16_t kPort = 41951;

// True once the agent answers /v1/info with 200. It is a plain function, so it can be passed to
// waitUntil directly.
bool agentAnswers() {
  return sendRaw(kPort, makeRequest("GET", "/v1/info")).status == 200;
}

// One Wine prefix for the whole binary: Wine's first start takes long.
struct WinePrefix {
  TempDir dir;
  bool ready = false;

  // ready is false when Wine's first start did not end with 0, and then every test fails in SetUp.
  WinePrefix() {
    useWinePrefix(dir.path());
    ready = startWine(dir.path());
  }
  ~WinePrefix() { stopWine(dir.path()); }
  // %LOCALAPPDATA%\Tagwright\window.json of the prefix's one user.
  fs::path statePath() const {
    // Takes the first user folder, other than Public, that has AppData/Local. Returns an empty
    // path when no folder has one.
    for (const auto& user : fs::directory_iterator(dir.path() / "prefix/drive_c/users")) {
      fs::path local = user.path() / "AppData/Local";
      if (user.path().filename() != "Public" && fs::exists(local)) {
        return local / "Tagwright/window.json";
      }
    }
    return {};
  }
  static WinePrefix& get() {
    // Built the first time a test uses it and shared by all tests. The Wine server is stopped at
    // program exit.
    static WinePrefix prefix;
    return prefix;
  }
};

// Tagwright.exe under Wine, its standard error kept in a file of its own.
class WineProgram {
 public:
  WineProgram(const fs::path& dir, const fs::path& exe, std::vector<std::string> args) {
    // The counter gives each program its own log file, program1.log, program2.log and so on, so
    // logs from one prefix do not mix.
    static int count = 0;
    log_ = dir / ("program" + std::to_string(++count) + ".log");
    // The exe and its arguments are run through wine.
    args.insert(args.begin(), {"wine", exe.string()});
    pid_ = spawnProcess(args, log_);
  }
  ~WineProgram() {
    // The process is killed only when no exit has been seen, because a reaped pid must not be
    // signalled or waited for again.
    if (!status_ && pid_ > 0) {
      kill(pid_, SIGKILL);
      (void)waitProcess(pid_, 10s);
    }
  }
  // The first status seen is kept, because waitProcess can reap a pid only once. A timeout leaves
  // status_ empty, so a later call waits again.
  std::optional<int> waitExit(std::chrono::milliseconds limit = 20s) {
    if (!status_) status_ = waitProcess(pid_, limit);
    return status_;
  }
  std::string log() const { return readText(log_); }

 private:
  pid_t pid_ = -1;
  fs::path log_;
  std::optional<int> status_;
};

class WineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display (scripts/with-display.sh)";
    ASSERT_TRUE(prefix().ready);
    // Removing window.json makes every test start as a first start, unless the test saves a
    // placement itself.
    fs::remove(prefix().statePath());
  }
  WinePrefix& prefix() { return WinePrefix::get(); }
  void saved(const std::string& json) {
    // In a fresh prefix the Tagwright folder may not exist yet.
    fs::create_directories(prefix().statePath().parent_path());
    std::ofstream(prefix().statePath()) << json;
  }
  std::string savedText() { return readText(prefix().statePath()); }
  std::unique_ptr<WineProgram> start(std::vector<std::string> args = {"-portable"},
                                     const fs::path& exe = TAGWRIGHT_EXE) {
    return std::make_unique<WineProgram>(prefix().dir.path(), exe, std::move(args));
  }
  // Starts the program and waits for its window, which shows the missing-runtime text.
  std::unique_ptr<WineProgram> open() {
    auto p = start();
    EXPECT_TRUE(waitUntil([] { return windowGeometry().has_value(); }, 60s)) << p->log();
    return p;
  }
  void close(WineProgram& p) {
    // Closes the window by its id, so the program saves its placement on the way out.
    shell("wmctrl -i -c " + windowId());
    EXPECT_EQ(p.waitExit(), 0) << p.log();
  }
};

TEST_F(WineWindowTest, AFirstStartIsCentredAtTheDefaultSizeAndSavesItOnClose) {
  auto p = open();
  // Opening the window also brought the agent up.
  EXPECT_TRUE(agentAnswers());
  Geometry g = *windowGeometry();
  EXPECT_NEAR(g.x + g.w / 2, 960, 20);
  EXPECT_NEAR(g.y + g.h / 2, 540, 40);
  // Without the runtime the window says what is missing, and the log says it too.
  EXPECT_TRUE(waitUntil([&] { return p->log().find("WebView2") != std::string::npos; }))
      << p->log();
  EXPECT_NE(p->log().find("printing from the browser keeps working"), std::string::npos);
  EXPECT_TRUE(agentAnswers()) << "the agent keeps running";
  // An _NET_WM_ICON property of type CARDINAL shows the window carries an icon.
  EXPECT_NE(shell("xprop -id " + windowId() + " _NET_WM_ICON").find("_NET_WM_ICON(CARDINAL)"),
            std::string::npos)
      << "the program's icon";
  // Closing saves the placement checked below: (1920 − 1400) / 2 = 260 and (1080 − 900) / 2 = 90.
  close(*p);
  // 1400 x 900 device-independent pixels at 96 DPI, centred on 1920 x 1080.
  EXPECT_EQ(savedText(), R"({"X":260,"Y":90,"W":1400,"H":900,"Max":false})");
}

TEST_F(WineWindowTest, WithoutTheWebView2LoaderBesideItTheWindowSaysWhatIsMissing) {
  fs::path alone = prefix().dir.path() / "alone";
  fs::create_directories(alone);
  // A copy of the exe alone in a folder, without WebView2Loader.dll next to it.
  fs::copy_file(TAGWRIGHT_EXE, alone / "Tagwright.exe", fs::copy_options::overwrite_existing);
  auto p = start({"-portable"}, alone / "Tagwright.exe");
  ASSERT_TRUE(waitUntil([] { return windowGeometry().has_value(); }, 60s)) << p->log();
  EXPECT_TRUE(waitUntil([&] {
    return p->log().find("WebView2Loader.dll could not be loaded") != std::string::npos;
  })) << p->log();
  close(*p);
}

TEST_F(WineWindowTest, TheRuntimeButtonOpensTheDownloadPage) {
  auto p = open();
  ASSERT_TRUE(waitUntil([&] { return p->log().find("WebView2") != std::string::npos; }));
  // Return presses the focused button, the runtime download link.
  shell("xdotool windowactivate --sync " + windowId() + " key --clearmodifiers Return");
  fs::path opened = prefix().dir.path() / "opened.txt";
  // The link passed through Wine to the xdg-open script, which wrote it down.
  EXPECT_TRUE(waitUntil([&] {
    return readText(opened).find("https://developer.microsoft.com/microsoft-edge/webview2/") !=
           std::string::npos;
  })) << readText(opened);
  close(*p);
}

TEST_F(WineWindowTest, ASavedPlacementComesBackWithoutDrift) {
  saved(R"({"X":100,"Y":80,"W":1000,"H":700,"Max":false})");
  // Two cycles show the saved numbers come through a restore and a save unchanged.
  for (int cycle = 0; cycle < 2; ++cycle) {
    auto p = open();
    close(*p);
    EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1000,"H":700,"Max":false})") << cycle;
  }
}

TEST_F(WineWindowTest, AMinimisedWindowSavesItsLastNormalPlacement) {
  saved(R"({"X":100,"Y":80,"W":1000,"H":700,"Max":false})");
  auto p = open();
  std::string id = windowId();
  // Once the window manager has placed it (the client area is inside the frame at 100, 80).
  ASSERT_TRUE(waitUntil([] {
    Geometry g = windowGeometry().value_or(Geometry{});
    return g.x >= 100 && g.x < 120 && g.y >= 80 && g.y < 140;
  }));
  shell("xdotool windowminimize " + id);
  ASSERT_TRUE(waitUntil([&] { return minimised(id); }));
  close(*p);
  // The saved values are the last normal ones, not those of the minimised window.
  EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1000,"H":700,"Max":false})") << p->log();
}

TEST_F(WineWindowTest, APositionOnNoPresentMonitorOpensCentred) {
  saved(R"({"X":5000,"Y":3000,"W":1000,"H":700,"Max":false})");
  auto p = open();
  close(*p);
  // The off-screen spot is dropped and the window is centred at its kept size: (1920 − 1000) / 2 =
  // 460 and (1080 − 700) / 2 = 190.
  EXPECT_EQ(savedText(), R"({"X":460,"Y":190,"W":1000,"H":700,"Max":false})");
}

TEST_F(WineWindowTest, SizesScaleWithTheDisplaysDpi) {
  // Wine's display at 144 DPI (150 %), for this test only.
  auto setDpi = [&](int dpi) {
    (void)waitProcess(
        spawnProcess({"wine", "reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                      "REG_DWORD", "/d", std::to_string(dpi), "/f"},
                     prefix().dir.path() / "reg.log"),
        60s);
    (void)waitProcess(spawnProcess({"wineserver", "-k"}, prefix().dir.path() / "reg.log"), 20s);
    (void)waitProcess(spawnProcess({"wineserver", "-p"}, prefix().dir.path() / "reg.log"), 20s);
  };
  // setDpi writes LogPixels to the registry, then restarts the Wine server with -k and -p so the
  // next program reads the new value. The test's last line puts 96 back for the tests that follow.
  setDpi(144);
  // Saved sizes are device-independent, so 1000 × 600 should show as 1500 × 900 device pixels.
  saved(R"({"X":100,"Y":80,"W":1000,"H":600,"Max":false})");
  auto p = open();
  Geometry g = *windowGeometry();
  EXPECT_GT(g.w, 1440) << "1000 device-independent pixels are 1500 at 144 DPI, frame included";
  EXPECT_LE(g.w, 1500);
  // The height bounds follow the width's: at most 900, the scaled 600.
  EXPECT_GT(g.h, 820);
  EXPECT_LE(g.h, 900);
  close(*p);
  // The file keeps device-independent values, not the scaled ones.
  EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1000,"H":600,"Max":false})");
  setDpi(96);
}

TEST_F(WineWindowTest, TheWindowCannotBeMadeSmallerThanTheMinimum) {
  auto p = open();
  // Asks for 500 × 400, which is below the minimum.
  shell("xdotool windowsize " + windowId() + " 500 400");
  std::this_thread::sleep_for(1s);
  close(*p);
  std::string text = savedText();
  // The saved size is held at the 900 × 600 minimum.
  EXPECT_TRUE(text.ends_with(R"(,"W":900,"H":600,"Max":false})")) << text;
}

TEST_F(WineWindowTest, MaximisedStaysMaximisedAndKeepsTheNormalPlacement) {
  saved(R"({"X":100,"Y":80,"W":1000,"H":700,"Max":true})");
  auto p = open();
  // maximised checks the window manager's state, not the size.
  EXPECT_TRUE(waitUntil([] { return maximised(windowId()); }));
  close(*p);
  EXPECT_EQ(savedText(), R"({"X":100,"Y":80,"W":1000,"H":700,"Max":true})");
}

TEST_F(WineWindowTest, ASecondStartBringsTheWindowBackAndEnds) {
  auto first = open();
  std::string id = windowId();
  shell("xdotool windowminimize " + id);
  ASSERT_TRUE(waitUntil([&] { return minimised(id); }));
  auto second = start();
  EXPECT_EQ(second->waitExit(), 0) << second->log();
  EXPECT_NE(second->log().find("Print Agent already running; using it"), std::string::npos);
  // The first window must be restored and active, not merely no longer minimised.
  EXPECT_TRUE(waitUntil([&] { return !minimised(id) && active(id); })) << first->log();
  // The same id means the second start reused the window instead of opening another.
  EXPECT_EQ(windowId(), id) << "still one window";
  close(*first);
}

TEST_F(WineWindowTest, ABackgroundStartShowsItsWindowWhenAskedAndHidesItOnClose) {
  auto agent = start({"-portable", "-background"});
  // The agent must answer first, so a background start cannot be mistaken for a slow one.
  ASSERT_TRUE(waitUntil(agentAnswers, 60s)) << agent->log();
  std::this_thread::sleep_for(1500ms);
  EXPECT_FALSE(windowGeometry().has_value()) << "no window at a background start";
  auto later = start();
  EXPECT_EQ(later->waitExit(), 0) << later->log() << agent->log();
  ASSERT_TRUE(waitUntil([] { return windowGeometry().has_value(); })) << agent->log();
  shell("wmctrl -i -c " + windowId());
  EXPECT_TRUE(waitUntil([] { return !windowGeometry().has_value(); }));
  // Closing only hid the window: a second later the agent still runs and still answers.
  EXPECT_EQ(agent->waitExit(1s), std::nullopt) << "the agent keeps running";
  EXPECT_TRUE(agentAnswers());
  // Showing and then hiding the window at a first start saved the default centred placement: 260,
  // 90, 1400 × 900.
  EXPECT_EQ(savedText(), R"({"X":260,"Y":90,"W":1400,"H":900,"Max":false})");
}

}  // namespace
}  // namespace tw::test
