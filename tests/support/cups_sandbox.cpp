/*
 * Runs a private cupsd from a new folder under /tmp. The constructor writes cupsd.conf and
 * cups-files.conf, which put state, spool, temporary files and logs in that folder. It sets
 * CUPS_SERVER so that CUPS tools started by this process reach the private socket, starts cupsd in
 * the foreground and polls until `lpstat -r` succeeds. If the folder cannot be made, or the
 * scheduler is not up within about 5 s, pid_ stays -1 and running() is false. Queues and the
 * default are set through lpadmin via run. The destructor stops cupsd and deletes the folder.
 */
#include "tests/support/cups_sandbox.h"

#include "tests/support/process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace tw::test {

namespace fs = std::filesystem;

CupsSandbox::CupsSandbox() {
  std::string pattern = "/tmp/tagwright-cups-XXXXXX";
  // mkdtemp fills in the XXXXXX in place; on failure dir_ stays empty, so the destructor deletes
  // nothing.
  if (!mkdtemp(pattern.data())) return;
  dir_ = pattern;
  // Filters and backends run as the user lp: every folder on the way must be open to it.
  chmod(dir_.c_str(), 0755);
  for (const char* sub : {"state", "cache", "spool", "tmp", "log", "ppd"}) {
    fs::create_directory(dir_ / sub);
    chmod((dir_ / sub).c_str(), 0755);
  }
  socket_ = (dir_ / "cups.sock").string();
  // The scheduler listens only on its own socket and lets every local client in without
  // authentication.
  std::ofstream(dir_ / "cupsd.conf") << "Listen " << socket_ << "\n"
                                     << "LogLevel warn\nBrowsing No\nWebInterface No\n"
                                     << "DefaultAuthType None\n"
                                     << "<Location />\n  Order allow,deny\n  Allow all\n"
                                     << "</Location>\n<Policy default>\n  <Limit All>\n"
                                     << "    Order deny,allow\n    Allow all\n  </Limit>\n"
                                     << "</Policy>\n";
  std::string d = dir_.string();
  std::ofstream(dir_ / "cups-files.conf")
      << "ServerRoot " << d << "\nStateDir " << d << "/state\nCacheDir " << d
      << "/cache\nRequestRoot " << d << "/spool\nTempDir " << d << "/tmp\n"
      << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
      << "AccessLog " << d << "/log/access_log\nErrorLog " << d << "/log/error_log\n"
      << "PageLog " << d << "/log/page_log\nUser lp\nGroup lp\nSystemGroup root\n";
  // This changes the environment of the whole test process and its later children, and the
  // destructor does not undo it.
  setenv("CUPS_SERVER", socket_.c_str(), 1);
  // -f keeps cupsd in the foreground, so pid_ is the scheduler itself and can be signalled and
  // reaped.
  pid_ = spawnProcess({"cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"},
                      d + "/log/cupsd.out");
  // 200 tries of 25 ms, about 5 s, waiting for both the socket and a scheduler that answers.
  for (int i = 0; i < 200 && pid_ > 0; ++i) {
    if (fs::exists(socket_) && run({"lpstat", "-r"}) == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  // The comma operator runs both calls; a scheduler that never answered is stopped and reaped.
  if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

CupsSandbox::~CupsSandbox() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ec;
  if (!dir_.empty()) fs::remove_all(dir_, ec);
}

std::string CupsSandbox::log() const {
  std::ifstream in(dir_ / "log/error_log");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int CupsSandbox::run(const std::vector<std::string>& args) const {
  pid_t pid = spawnProcess(args, dir_ / "log/tools.out");
  // Gives -1 if the tool cannot start or runs past two minutes.
  if (pid < 0) return -1;
  return waitProcess(pid, std::chrono::minutes(2)).value_or(-1);
}

bool CupsSandbox::addQueue(const std::string& name, uint16_t port,
                           const std::vector<std::string>& options) {
  std::vector<std::string> args = {"lpadmin", "-p", name,
                                   "-E",      "-v", "socket://127.0.0.1:" + std::to_string(port)};
  args.insert(args.end(), options.begin(), options.end());
  return run(args) == 0;
}

bool CupsSandbox::setDefault(const std::string& name) {
  return run({"lpadmin", "-d", name}) == 0;
}

bool CupsSandbox::waitIdle(int seconds) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string out = (dir_ / "log/jobs.out").string();
    // The old output is removed so that the size checked below reflects this run; an empty listing
    // means no pending or processing jobs.
    fs::remove(out);
    pid_t pid = spawnProcess({"lpstat", "-o"}, out);
    (void)waitProcess(pid, std::chrono::minutes(1));
    if (fs::file_size(out) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

}  // namespace tw::test
