// The agent under hostile load: 800 connections that send a request's header and a few
// bytes of its body, then stall. Its resident memory above idle while they stall (GET
// /v1/info answered all along), and 5 s after they close.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

namespace {

// Connects to the agent and sends a POST header that promises a 1,000,000-byte body. Only the
// opening of the JSON body follows, and the socket is left open. A failed connect returns -1.
int stalledBody() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(bench::kAgentPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  static const std::string kStart =
      "POST /v1/print HTTP/1.1\r\nHost: 127.0.0.1:41951\r\nX-Tagwright: 1\r\n"
      "Content-Length: 1000000\r\n\r\n{\"printer\":\"";
  (void)!write(fd, kStart.data(), kStart.size());
  return fd;
}

}  // namespace

int main() {
  using namespace bench;
  constexpr int kStalled = 800;
  AgentProcess agent;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long idle = statusKiB(agent.pid(), "VmRSS");

  std::vector<int> fds;
  int infoFailures = 0;
  for (int i = 0; i < kStalled; ++i) {
    fds.push_back(stalledBody());
    // After every 100th stalled connection, GET /v1/info checks that the agent still answers. That
    // is eight checks, and one more follows the pause, so `infoFailures` is at most nine.
    if (i % 100 == 99 && httpRequest(kAgentPort, "GET", "/v1/info", "") != 200) ++infoFailures;
  }
  // The one-second wait gives the agent time to take in all stalled connections before VmRSS is
  // read.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  if (httpRequest(kAgentPort, "GET", "/v1/info", "") != 200) ++infoFailures;
  long stalled = statusKiB(agent.pid(), "VmRSS");
  int open = 0;
  for (int fd : fds) {
    // Descriptors stored as -1 for failed connects are skipped, so `open` counts only the
    // connections that were made and are now closed.
    if (fd >= 0) ++open, close(fd);
  }
  std::this_thread::sleep_for(std::chrono::seconds(5));
  long after = statusKiB(agent.pid(), "VmRSS");

  std::printf("%d stalled bodies (%d connected): RSS %.1f MiB above idle (goal <= 48)\n", kStalled,
              open, (stalled - idle) / 1024.0);
  std::printf("5 s after they closed:            %.1f MiB above idle (goal <= 16)\n",
              (after - idle) / 1024.0);
  std::printf("GET /v1/info failures meanwhile:  %d\n", infoFailures);
  // The exit status depends only on unanswered info requests. The memory goals are printed but not
  // checked.
  return infoFailures == 0 ? 0 : 1;
}
