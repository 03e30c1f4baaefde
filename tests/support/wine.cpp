/*
 * Prepares this process's environment for Wine tests and drives the Wine server. Variables set
 * here pass to every program spawnProcess starts later, because it hands on this process's
 * environment.
 */
#include "tests/support/wine.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/support/process.h"

namespace tw::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void useWinePrefix(const fs::path& dir) {
  setenv("WINEPREFIX", (dir / "prefix").c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  fs::create_directories(dir / "bin");
  // The script writes each of its arguments on its own line to opened.txt.
  std::ofstream(dir / "bin/xdg-open")
      << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " << (dir / "opened.txt").string() << "\n";
  fs::permissions(dir / "bin/xdg-open", fs::perms::owner_all);
  // With bin first on PATH, this script is the xdg-open that gets found.
  setenv("PATH", (dir.string() + "/bin:" + getenv("PATH")).c_str(), 1);
}

bool startWine(const fs::path& dir) {
  // The server's output goes to a file: it must not hold the test runner's pipe.
  (void)waitProcess(spawnProcess({"wineserver", "-p"}, dir / "wineserver.log"), 20s);
  // A timeout returns nullopt, which compares unequal to 0, so a hung start also gives false.
  return waitProcess(spawnProcess({"wine", "cmd", "/c", "exit"}, dir / "wineboot.log"), 120s) == 0;
}

void stopWine(const fs::path& dir) {
  (void)waitProcess(spawnProcess({"wineserver", "-k"}, dir / "wineserver.log"), 20s);
}

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace tw::test
