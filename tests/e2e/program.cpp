/*
 * Starts the built program as a child with its own environment. HOME and the XDG folders point
 * inside the test's folder, PATH and TZ are inherited or given defaults, and any display variables
 * are passed through; entries in extraEnv replace variables of the same name. Standard error goes
 * to a file: stderrText rereads it whole on each call, and waitForStderr polls it every 10 ms.
 * waitExit keeps the first status it sees, and the destructor kills and reaps only a child whose
 * exit was never collected. waitForPort polls GET /v1/info until some HTTP status comes back.
 */
#include "tests/e2e/program.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "tests/support/http_client.h"
#include "tests/support/process.h"

namespace tw::test {

Program::Program(const std::filesystem::path& home, std::vector<std::string> args,
                 std::vector<std::string> extraEnv) {
  stderrPath_ = home / "stderr.txt";
  // The variables handed to spawnProcess; HOME and XDG folders under `home` keep the program's
  // settings and data inside the test's folder.
  std::vector<std::string> env = {
      "HOME=" + home.string(),
      "XDG_CONFIG_HOME=" + (home / "config").string(),
      "XDG_DATA_HOME=" + (home / "data").string(),
      "PATH=" + std::string(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
      "TZ=" + std::string(getenv("TZ") ? getenv("TZ") : "UTC"),
  };
  // A display, when the tests run under one, so that the program can open its window.
  for (const char* name : {"DISPLAY", "XAUTHORITY"}) {
    if (const char* v = getenv(name)) env.push_back(std::string(name) + "=" + v);
  }
  for (auto& e : extraEnv) {  // replaces a variable of the same name
    // The name keeps its '=', so "PATH=" does not match a variable such as "PATHX=..."; "DISPLAY="
    // removes the inherited DISPLAY and leaves it set to empty. Each entry needs an '=', because
    // without one the name is empty and matches every variable.
    std::string name = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& v) { return v.starts_with(name); });
    env.push_back(e);
  }
  // The binary's path becomes argv[0], ahead of the test's own arguments.
  args.insert(args.begin(), TAGWRIGHT_BINARY);

  // Several Programs may share one home, so this removes the earlier run's output before it could
  // be read as this run's.
  std::filesystem::remove(stderrPath_);
  pid_ = spawnProcess(args, stderrPath_, &env);
}

Program::~Program() {
  // pid_ > 0 skips a spawn that failed; a set status_ means the child was already reaped and its
  // pid must not be signalled again.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Program::waitExit(std::chrono::milliseconds limit) {
  // A wait that times out leaves status_ empty, so a later call waits again.
  if (!status_) status_ = waitProcess(pid_, limit);
  return status_;
}

void Program::signal(int sig) {
  kill(pid_, sig);
}

void Program::limitAddressSpace(uint64_t bytes) {
  rlimit limit{bytes, bytes};
  // Sets both the soft and the hard limit on the running child from outside; the result is not
  // checked.
  prlimit(pid_, RLIMIT_AS, &limit, nullptr);
}

std::string Program::stderrText() const {
  std::ifstream in(stderrPath_);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool Program::waitForStderr(const std::string& text, std::chrono::milliseconds limit) const {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // Rereads the whole file on each pass, so text written at any time is found.
  while (stderrText().find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool waitForPort(uint16_t port, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  // A status of 0 is taken to mean that nothing answered yet; any real HTTP status ends the wait.
  while (sendRaw(port, makeRequest("GET", "/v1/info", {}, "", port)).status == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tw::test
