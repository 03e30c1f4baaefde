/*
 * Starts the agent binary as a child process with a scratch home directory, times its first
 * answered GET /v1/info, reads its memory from /proc and sends keep-alive HTTP requests over
 * loopback. AgentProcess's constructor spawns the child and polls it with httpRequest until the
 * status is 200. Its destructor stops the child and removes the directory. statusKiB and resetPeak
 * work on the pid that AgentProcess exposes, so they are only meaningful while that process is
 * alive.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace bench {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

AgentProcess::AgentProcess() {
  char dir[] = "/tmp/tagwright-bench-XXXXXX";
  if (!mkdtemp(dir)) throw std::runtime_error("mkdtemp");
  home_ = dir;
  // The child gets an environment of only HOME and XDG_CONFIG_HOME. Both point into the temporary
  // directory, so the agent's settings land there.
  std::string homeVar = "HOME=" + home_, xdg = "XDG_CONFIG_HOME=" + home_ + "/config";
  char* envp[] = {homeVar.data(), xdg.data(), nullptr};
  char* argv[] = {const_cast<char*>(TAGWRIGHT_BINARY), const_cast<char*>("-background"),
                  const_cast<char*>("-portable"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child's descriptor 2 is reopened on /dev/null, so the agent's standard error does not mix
  // with the benchmark's printed results.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto started = std::chrono::steady_clock::now();
  if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, envp) != 0) {
    throw std::runtime_error("cannot start the agent");
  }
  // A refused connect makes httpRequest return 0, so the loop keeps trying every 200 µs until the
  // 10 s deadline throws. The short interval keeps the measured start-up time within a fraction of
  // a millisecond.
  while (httpRequest(kAgentPort, "GET", "/v1/info", "") != 200) {
    if (std::chrono::steady_clock::now() - started > std::chrono::seconds(10)) {
      throw std::runtime_error("the agent did not answer (is port 41951 free?)");
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  startupMs_ =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

// The child is reaped with waitpid before its home directory is removed, so the agent has exited
// before its files go.
AgentProcess::~AgentProcess() {
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  std::string cleanup = "rm -rf " + home_;
  if (std::system(cleanup.c_str()) != 0) return;
}

void resetPeak(pid_t pid) {
  // Writing 5 to clear_refs resets the process's peak resident size, so a later VmHWM read counts
  // only from this point.
  std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5";
}

long statusKiB(pid_t pid, const std::string& field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    // A line matches only if it starts with the field name followed by a colon. stol skips the
    // spaces after the colon and stops before " kB". The result is -1 when the field or the file
    // is absent.
    if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

// The request is built once and sent `count` times over one connection, so each reply must leave
// the connection open. Any write or read error returns 0, even after earlier replies. Otherwise
// the last reply's status is returned. A count of 0 connects but returns 0.
int httpRequest(uint16_t port, const std::string& method, const std::string& target,
                const std::string& body, int count) {
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  beast::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), port}, ec);
  if (ec) return 0;
  beast::flat_buffer buffer;
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  req.set(http::field::host, "127.0.0.1:41951");
  req.set("X-Tagwright", "1");
  req.body() = body;
  req.prepare_payload();
  int status = 0;
  for (int i = 0; i < count; ++i) {
    http::write(socket, req, ec);
    http::response<http::string_body> res;
    if (!ec) http::read(socket, buffer, res, ec);
    if (ec) return 0;
    status = res.result_int();
  }
  return status;
}

}  // namespace bench
