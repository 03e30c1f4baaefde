// Start-up time and memory of the agent: time from exec to the first answered
// GET /v1/info, resident memory when idle, and after 100,000 requests.
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_support.h"

// `idle` is read 300 ms after the first answer, so it is the settled size rather than the size
// during start-up. The same pause is taken after the load.
int main() {
  using namespace bench;
  AgentProcess agent;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long idle = statusKiB(agent.pid(), "VmRSS");

  constexpr int kRequests = 100000, kConnections = 4;
  std::vector<std::thread> clients;
  auto loadStart = std::chrono::steady_clock::now();
  for (int c = 0; c < kConnections; ++c) {
    // `httpRequest` writes its one request again and again over a single connection. So each of
    // the four threads holds one keep-alive connection for 25,000 requests, and 4 × 25,000 gives
    // the 100,000.
    clients.emplace_back(
        [] { httpRequest(kAgentPort, "GET", "/v1/info", "", kRequests / kConnections); });
  }
  for (auto& t : clients) t.join();
  // The time runs from the first thread's start to the last join. So the printed req/s is 100,000
  // divided by that wall time, for all four connections together.
  double loadSecs =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  long after = statusKiB(agent.pid(), "VmRSS");

  std::printf("start-up to first GET /v1/info: %.1f ms\n", agent.startupMs());
  std::printf("idle RSS after start:            %.2f MiB\n", idle / 1024.0);
  std::printf(
      "RSS after %d GET /v1/info:  %.2f MiB (growth %.2f MiB; %.0f req/s on %d "
      "connections)\n",
      kRequests, after / 1024.0, (after - idle) / 1024.0, kRequests / loadSecs, kConnections);
  return 0;
}
