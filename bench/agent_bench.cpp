// Start-up time and memory of the agent: time from exec to the first answered
// GET /v1/info, resident memory when idle, and after 100,000 requests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using Clock = std::chrono::steady_clock;

constexpr uint16_t kPort = 41951;

long rssKiB(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// One keep-alive connection sending GET /v1/info `count` times; false on any failure.
bool getInfo(int count) {
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  beast::error_code ec;
  socket.connect({asio::ip::make_address("127.0.0.1"), kPort}, ec);
  if (ec) return false;
  beast::flat_buffer buffer;
  http::request<http::empty_body> req{http::verb::get, "/v1/info", 11};
  req.set(http::field::host, "127.0.0.1:41951");
  for (int i = 0; i < count; ++i) {
    http::write(socket, req, ec);
    http::response<http::string_body> res;
    if (!ec) http::read(socket, buffer, res, ec);
    if (ec || res.result_int() != 200) return false;
  }
  return true;
}

int main() {
  char home[] = "/tmp/tagwright-bench-XXXXXX";
  if (!mkdtemp(home)) return 1;
  std::string homeVar = std::string("HOME=") + home;
  std::string xdg = std::string("XDG_CONFIG_HOME=") + home + "/config";
  char* envp[] = {homeVar.data(), xdg.data(), nullptr};
  char* argv[] = {const_cast<char*>(TAGWRIGHT_BINARY), const_cast<char*>("-background"),
                  const_cast<char*>("-portable"), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

  auto started = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp) != 0) return 1;
  while (!getInfo(1)) {
    if (Clock::now() - started > std::chrono::seconds(10)) {
      std::fprintf(stderr, "the agent did not answer\n");
      kill(pid, SIGKILL);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  double startupMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long idle = rssKiB(pid);

  constexpr int kRequests = 100000, kConnections = 4;
  std::vector<std::thread> clients;
  auto loadStart = Clock::now();
  for (int c = 0; c < kConnections; ++c) {
    clients.emplace_back([] { getInfo(kRequests / kConnections); });
  }
  for (auto& t : clients) t.join();
  double loadSecs = std::chrono::duration<double>(Clock::now() - loadStart).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long after = rssKiB(pid);

  std::printf("start-up to first GET /v1/info: %.1f ms\n", startupMs);
  std::printf("idle RSS after start:            %.2f MiB\n", idle / 1024.0);
  std::printf(
      "RSS after %d GET /v1/info:  %.2f MiB (growth %.2f MiB; %.0f req/s on %d "
      "connections)\n",
      kRequests, after / 1024.0, (after - idle) / 1024.0, kRequests / loadSecs, kConnections);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  std::string cleanup = std::string("rm -rf ") + home;
  return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
