// The built program, run as a user would run it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string_view>
#include <thread>

#include "core/agent/server.h"
#include "tests/e2e/program.h"
#include "tests/support/http_client.h"
#include "tests/support/temp_dir.h"

namespace tw::test {
namespace {

namespace fs = std::filesystem;
// The agent's fixed port, as every test here and its start-up log line expect.
constexpr uint16_t kPort = 41951;

// Whether `text` starts in the shape given, where '9' stands for any digit; the rest after it.
std::optional<std::string_view> afterShape(std::string_view text, std::string_view shape) {
  if (text.size() < shape.size()) return std::nullopt;
  for (size_t i = 0; i < shape.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // A '9' in the shape accepts any digit and every other character must match exactly; for
    // example, text "12:x" with shape "99:" leaves "x".
    if (shape[i] == '9' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  return text.substr(shape.size());
}

// A diagnostic line's prefix: year/month/day, the time and a space.
constexpr std::string_view kDiagDate = "9999/99/99 99:99:99 ";

// One diagnostic line: the date and time, then the message and a line feed.
bool diagLine(std::string_view text) {
  std::optional<std::string_view> message = afterShape(text, kDiagDate);
  return message && message->find('\n') == message->size() - 1;
}

TEST(Program, FlagErrorsAndHelp) {
  TempDir home;
  {
    // An unknown flag must end the program with status 2 and print usage, whatever flags follow
    // it.
    Program p(home.path(), {"-nonsense", "-uninstall"});
    EXPECT_EQ(p.waitExit(), 2);
    std::string err = p.stderrText();
    EXPECT_TRUE(err.starts_with("flag provided but not defined: -nonsense\nUsage of ")) << err;
    EXPECT_NE(err.find("  -portable\n    \trun from where it is, without installing\n"),
              std::string::npos);
  }
  Program help(home.path(), {"--help"});
  EXPECT_EQ(help.waitExit(), 0);
  // Usage names the program by the path it was started with, TAGWRIGHT_BINARY.
  EXPECT_TRUE(help.stderrText().starts_with("Usage of " TAGWRIGHT_BINARY ":\n"));
}

TEST(Program, UninstallRemovesTheSignInEntryAndEndsWithoutAnAgent) {
  TempDir home;
  // The sign-in entry is the XDG autostart file under XDG_CONFIG_HOME.
  fs::path entry = home.path() / "config/autostart/tagwright-print-agent.desktop";
  fs::create_directories(entry.parent_path());
  std::ofstream(entry) << "[Desktop Entry]\nExec=x\n";
  Program p(home.path(), {"-uninstall", "-portable"});
  EXPECT_EQ(p.waitExit(), 0);
  EXPECT_FALSE(fs::exists(entry));
  // Uninstalling prints nothing at all.
  EXPECT_EQ(p.stderrText(), "");
}

TEST(Program, BackgroundServesTheAgentUntilAskedToStop) {
  TempDir home;
  Program p(home.path(), {"-background", "-portable"});
  ASSERT_TRUE(waitForPort(kPort));
  HttpReply info = sendRaw(kPort, makeRequest("GET", "/v1/info"));
  EXPECT_EQ(info.status, 200);
  EXPECT_NE(info.body.find("\"os\":\"linux\""), std::string::npos);
  EXPECT_NE(info.body.find("\"host\":\"desktop\""), std::string::npos);
  ASSERT_TRUE(p.waitForStderr("started on"));
  std::string err = p.stderrText();
  std::optional<std::string_view> logged = afterShape(err, kDiagDate);
  // The start-up line carries the date prefix, then a second time and a separator, then the
  // message.
  EXPECT_TRUE(logged && afterShape(*logged, "99:99:99 \xc2\xb7 ") ==
                            "Tagwright Print Agent 1.2.0 started on http://127.0.0.1:41951/ "
                            "(desktop)\n")
      << err;

  // A change is saved where the settings belong, owner-only.
  EXPECT_EQ(call(kPort, "POST", "/v1/autostart", R"({"on":true})").status, 200);
  // Turning autostart on must create the same autostart file that uninstall removes.
  EXPECT_TRUE(fs::exists(home.path() / "config/autostart/tagwright-print-agent.desktop"));

  p.signal(SIGTERM);
  EXPECT_EQ(p.waitExit(), 0);
}

TEST(Program, ATakenPortMeansAnotherAgentServes) {
  TempDir home;
  // Another process's listener on the agent's port.
  struct Listener {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    ~Listener() { close(fd); }
  } listener;
  int holder = listener.fd, reuse = 1;
  // SO_REUSEADDR lets the bind succeed while connections from earlier tests on this port are still
  // winding down.
  setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(holder, 4), 0);
  // Both single-dash and double-dash spellings must behave alike.
  for (auto args : {std::vector<std::string>{"-background", "-portable"},
                    std::vector<std::string>{"--portable", "--background"}}) {
    Program p(home.path(), args);
    // The listener never accepts or answers, yet the program must treat the port as another
    // agent's and end with status 0.
    EXPECT_EQ(p.waitExit(), 0);
    std::string err = p.stderrText();
    ASSERT_TRUE(diagLine(err)) << err;
    EXPECT_TRUE(err.ends_with(" Print Agent already running; using it\n")) << err;
  }
  // In this case the program makes no settings folder.
  EXPECT_FALSE(fs::exists(home.path() / "config/Tagwright Agent"));
}

TEST(Program, ATakenPortIsAskedWhoHoldsIt) {
  struct Case {
    int status;
    const char* body;
    int exitCode;
    const char* line;
  } cases[] = {
      {200, R"({"name":"Label Service","version":"4.0"})", 1,
       " Port 41951 is used by another program, not a Tagwright Print Agent; printing through "
       "Tagwright cannot work until it is closed\n"},
      {404, "Not found", 1, " Port 41951 is used by another program"},
      {200, R"({"name":"Tagwright Print Agent","version":"1.1.0"})", 0,
       " Print Agent already running; using it\n"},
  };
  for (const Case& c : cases) {
    TempDir home;
    // The agent's own HTTP server holds the port and answers every request with the case's status
    // and body.
    std::unique_ptr<HttpServer> holder = HttpServer::bind("127.0.0.1", kPort);
    ASSERT_TRUE(holder);
    holder->serve(
        [&c](const Request&, Response& res) {
          res.status = c.status;
          res.body = c.body;
        },
        nullptr);
    Program p(home.path(), {"-background", "-portable"});
    EXPECT_EQ(p.waitExit(), c.exitCode) << c.body;
    std::string err = p.stderrText();
    EXPECT_TRUE(diagLine(err)) << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
  }
}

// A connection to the agent's port that sends `bytes` and is then left open.
int openConnection(const std::string& bytes) {
  // Returns -1 if the connection fails; otherwise the caller owns and must close the descriptor.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  // The write's result is discarded; `(void)!` silences the unused-result warning.
  if (!bytes.empty()) (void)!write(fd, bytes.data(), bytes.size());
  return fd;
}

TEST(Program, ConnectionsWithoutThreadsOrMemoryAreDroppedAndTheAgentGoesOn) {
  TempDir home;
  // The agent alone, as on a machine without a desktop: the subject is the agent.
  Program p(home.path(), {"-background", "-portable"}, {"DISPLAY="});
  ASSERT_TRUE(waitForPort(kPort));
  // 2 << 30 bytes is 2 GiB, applied only once the agent serves, so start-up runs without the cap.
  p.limitAddressSpace(uint64_t(2) << 30);
  std::vector<int> held;
  // More connections than 2 GiB has thread stacks for.
  for (int i = 0; i < 400; ++i) held.push_back(openConnection(""));
  // Bodies that announce 80 MiB and send one byte.
  for (int i = 0; i < 40; ++i) {
    // 83886080 is 80 × 1048576, so each request announces 80 MiB but sends a single "{".
    held.push_back(
        openConnection("POST /v1/print HTTP/1.1\r\nHost: 127.0.0.1:41951\r\nX-Tagwright: 1\r\n"
                       "Content-Length: 83886080\r\n\r\n{"));
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // A zero-length wait returns no status only while the agent is still running.
  EXPECT_FALSE(p.waitExit(std::chrono::milliseconds(0))) << p.stderrText();
  for (int fd : held) {
    if (fd >= 0) close(fd);
  }
  // Once they are gone, the agent answers as before.
  HttpReply info;
  // Up to 50 tries 200 ms apart, about 10 s, for the agent to let go of the dropped connections.
  for (int attempt = 0; attempt < 50 && info.status != 200; ++attempt) {
    info = call(kPort, "GET", "/v1/info");
    if (info.status != 200) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(info.status, 200);
  p.signal(SIGTERM);
  EXPECT_EQ(p.waitExit(), 0);
}

TEST(Program, ANonFlagArgumentStopsParsingAndTheProgramStartsNormally) {
  TempDir home;
  // Parsing stops at "extra", so "-uninstall" after it is not taken as a flag and the agent
  // starts.
  Program p(home.path(), {"-portable", "-background", "extra", "-uninstall"});
  ASSERT_TRUE(waitForPort(kPort));
  // SIGINT must end the agent with status 0, like SIGTERM.
  p.signal(SIGINT);
  EXPECT_EQ(p.waitExit(), 0);
}

TEST(Program, AProgramItStartedDoesNotKeepItsPortAfterItEnds) {
  TempDir home;
  // A link handler that stays (as a browser would) after the agent has ended.
  fs::create_directories(home.path() / "bin");
  // An xdg-open first on PATH that becomes a 30-second sleep, so a process the agent started is
  // still alive after the agent ends.
  std::ofstream(home.path() / "bin/xdg-open") << "#!/bin/sh\nexec sleep 30\n";
  fs::permissions(home.path() / "bin/xdg-open", fs::perms::owner_all);
  std::vector<std::string> env = {"PATH=" + (home.path() / "bin").string() + ":/usr/bin:/bin"};
  {
    Program first(home.path(), {"-portable", "-background"}, env);
    ASSERT_TRUE(waitForPort(kPort));
    // Opening a link runs the xdg-open above.
    EXPECT_EQ(call(kPort, "POST", "/v1/open", R"({"url":"https://example.com/"})").status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    first.signal(SIGTERM);
    EXPECT_EQ(first.waitExit(), 0);
  }
  // The sleep still runs here, so the new agent must start its own server and must not report
  // another one running.
  Program again(home.path(), {"-portable", "-background"}, env);
  ASSERT_TRUE(waitForPort(kPort));
  EXPECT_TRUE(again.waitForStderr("started on")) << again.stderrText();
  EXPECT_EQ(again.stderrText().find("already running"), std::string::npos);
  again.signal(SIGTERM);
  EXPECT_EQ(again.waitExit(), 0);
  // Ends the leftover sleep; the anchored pattern matches only that exact command line.
  std::system("pkill -f '^sleep 30$'");
}

TEST(Program, AFirstStartInstallsItselfAndHandsOverToTheCopy) {
  TempDir home;
  // Without -portable the first start copies itself under XDG_DATA_HOME/Tagwright, starts that
  // copy, and ends with status 0 itself.
  Program p(home.path(), {"-background"});
  EXPECT_EQ(p.waitExit(), 0) << "the downloaded copy ends";
  fs::path installed = home.path() / "data/Tagwright/tagwright";
  EXPECT_TRUE(fs::exists(installed));
  EXPECT_EQ(fs::status(installed).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
  std::ifstream entry(home.path() / "data/applications/Tagwright.desktop");
  std::string text((std::istreambuf_iterator<char>(entry)), std::istreambuf_iterator<char>());
  // The shortcut's Exec line names the installed copy's path in quotes.
  EXPECT_NE(text.find("Exec=\"" + installed.string() + "\"\n"), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(home.path() / "data/Tagwright/tagwright.svg"));
  // The installed copy was started with no arguments: it runs the agent.
  ASSERT_TRUE(waitForPort(kPort));
  HttpReply info = sendRaw(kPort, makeRequest("GET", "/v1/info"));
  EXPECT_EQ(info.status, 200);
  // Stop it through its own process: it is not a child of this test.
  std::system(("pkill -TERM -f '^" + installed.string() + "$'").c_str());
  // Waits up to 500 × 10 ms, 5 s, for the port to stop answering (status 0).
  for (int i = 0; i < 500 && sendRaw(kPort, makeRequest("GET", "/v1/info")).status != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // Removal takes the shortcut and the sign-in entry, and nothing else.
  Program remove(home.path(), {"-uninstall"});
  EXPECT_EQ(remove.waitExit(), 0);
  EXPECT_FALSE(fs::exists(home.path() / "data/applications/Tagwright.desktop"));
  EXPECT_TRUE(fs::exists(installed));
}

}  // namespace
}  // namespace tw::test
