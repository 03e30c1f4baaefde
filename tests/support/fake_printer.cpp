/*
 * Runs a TCP listener on a loopback address, with one thread accepting and one thread per
 * connection. Each connection's bytes become one job when it ends; the job is appended under
 * `mutex_` and announced through `changed_`, which waitForJobs waits on. The mode chosen at
 * construction decides whether a connection is read, never read, or reset after enough bytes.
 * Destruction stops the acceptor first, then shuts every open connection so their threads can
 * finish and be joined.
 */
#include "tests/support/fake_printer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tw::test {

FakePrinter::FakePrinter(const std::string& address, Mode mode) : mode_(mode) {
  // Any colon marks an IPv6 literal such as "::1"; otherwise the text is parsed as IPv4.
  bool v6 = address.find(':') != std::string::npos;
  listenFd_ = socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The port stays 0 in the zeroed address, so bind takes any free port, which getsockname then
  // reads back.
  sockaddr_storage addr{};
  socklen_t len;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
    a->sin6_family = AF_INET6;
    inet_pton(AF_INET6, address.c_str(), &a->sin6_addr);
    len = sizeof(sockaddr_in6);
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&addr);
    a->sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &a->sin_addr);
    len = sizeof(sockaddr_in);
  }
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(listenFd_, 64) != 0) {
    throw std::runtime_error("fake printer cannot listen on " + address);
  }
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&addr)->sin6_port
                   : reinterpret_cast<sockaddr_in*>(&addr)->sin_port);
  acceptor_ = std::thread([this] { acceptLoop(); });
}

FakePrinter::~FakePrinter() {
  // Order matters. Shutting the listening socket wakes the acceptor, which is joined before its
  // descriptor is closed. Connections are shut only afterwards, so none is accepted after the
  // sweep.
  stopping_ = true;
  shutdown(listenFd_, SHUT_RDWR);
  acceptor_.join();
  close(listenFd_);
  {
    std::lock_guard lock(mutex_);
    for (int fd : openFds_) shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : connections_) t.join();
}

void FakePrinter::acceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 100 ms timeout bounds how long the loop takes to notice stopping_.
    if (poll(&p, 1, 100) <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    openFds_.push_back(fd);
    connections_.emplace_back([this, fd] { serve(fd); });
  }
}

void FakePrinter::serve(int fd) {
  std::string data;
  if (mode_ == Mode::Stall) {
    while (!stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } else {
    std::vector<char> buf(1 << 16);
    bool answered = false;
    for (;;) {
      ssize_t n = read(fd, buf.data(), buf.size());
      if (n <= 0) break;
      data.append(buf.data(), static_cast<size_t>(n));
      std::string reply;
      {
        std::lock_guard lock(mutex_);
        // The question is searched in everything read so far, so it matches even when split across
        // reads, and it is answered at most once per connection.
        if (!answered && !question_.empty() && data.find(question_) != std::string::npos) {
          reply = reply_;
          answered = true;
        }
      }
      if (!reply.empty()) (void)!write(fd, reply.data(), reply.size());
      if (mode_ == Mode::CloseAfterSome && data.size() >= 100000) {
        // Drop the connection hard, as a printer that is switched off would.
        linger l{1, 0};
        // A zero linger time makes close reset the connection instead of finishing it gracefully.
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        break;
      }
    }
  }
  std::lock_guard lock(mutex_);
  // Removing the descriptor before closing it keeps the destructor from shutting a number the
  // system may already have handed out again. A stalled connection also ends here and records an
  // empty job.
  openFds_.erase(std::remove(openFds_.begin(), openFds_.end(), fd), openFds_.end());
  close(fd);
  jobs_.push_back(std::move(data));
  changed_.notify_all();
}

std::vector<std::string> FakePrinter::waitForJobs(size_t count, std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // Returns every job recorded, which may be fewer than count if the limit ran out, or more.
  changed_.wait_for(lock, limit, [&] { return jobs_.size() >= count; });
  return jobs_;
}

void FakePrinter::answer(const std::string& question, const std::string& reply) {
  std::lock_guard lock(mutex_);
  question_ = question;
  reply_ = reply;
}

void FakePrinter::clear() {
  std::lock_guard lock(mutex_);
  jobs_.clear();
}

size_t FakePrinter::jobCount() {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

}  // namespace tw::test
