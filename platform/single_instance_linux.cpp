// One program per user on Linux: a lock file held for the process's life, and a Unix socket
// beside it through which later starts hand over. Both live in $XDG_RUNTIME_DIR (else the
// data folder), and a hand-over is taken only from a process of the same user.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/app_paths.h"
#include "platform/hand_over.h"
#include "platform/system.h"
#include "platform/window_shell.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

sockaddr_un socketAddress(const fs::path& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  return addr;
}

class UnixSingleInstance final : public SingleInstance {
 public:
  Error acquire(const std::string& key, const std::vector<std::string>& args,
                bool* handedOver) override {
    *handedOver = false;
    fs::path dir = AppPaths::of(realSystem()).runtimeDir;
    (void)realSystem().makeDirs(dir, System::Access::OwnerOnly);
    fs::path lock = dir / (key + ".lock");
    socket_ = dir / (key + ".sock");
    if (socket_.string().size() >= sizeof(sockaddr_un{}.sun_path)) {
      return Error("the single-instance socket path is too long: " + socket_.string());
    }
    lockFd_ = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
      return Error(std::string("cannot open ") + lock.string() + ": " + strerror(errno));
    if (flock(lockFd_, LOCK_EX | LOCK_NB) == 0) return bindSocket();
    if (errno != EWOULDBLOCK)
      return Error(std::string("cannot lock ") + lock.string() + ": " + strerror(errno));
    close(lockFd_);
    lockFd_ = -1;
    // Another process holds it: hand over. It may still be setting up its socket.
    char cwd[4096];
    std::string message = encodeHandOver({getcwd(cwd, sizeof cwd) ? cwd : "", args});
    for (int attempt = 0; attempt < 50; ++attempt) {
      if (send(message)) {
        *handedOver = true;
        return ok();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return Error("another Tagwright runs but does not answer (" + socket_.string() + ")");
  }

  void listen(std::function<void()> onSecondStart) override {
    if (listenFd_ < 0) return;
    auto listener = [fd = listenFd_, onSecondStart] {
      for (;;) {
        int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) {
          if (errno == EINTR || errno == ECONNABORTED) continue;
          return;
        }
        ucred peer{};
        socklen_t len = sizeof peer;
        bool sameUser =
            getsockopt(c, SOL_SOCKET, SO_PEERCRED, &peer, &len) == 0 && peer.uid == getuid();
        char buf[4096];
        while (read(c, buf, sizeof buf) > 0) {
        }  // the arguments and folder are not used
        close(c);
        if (!sameUser) continue;
        try {
          onSecondStart();
        } catch (...) {
          // This hand-over is lost; the next start is taken as usual.
        }
      }
    };
    try {
      std::thread(listener).detach();
    } catch (...) {
      // No thread to listen on: later starts find the lock taken and say so.
    }
  }

 private:
  Error bindSocket() {
    unlink(socket_.c_str());  // a socket left by a process that ended
    listenFd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = socketAddress(socket_);
    mode_t old = umask(0077);
    int bound = bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    umask(old);
    if (bound != 0 || ::listen(listenFd_, 8) != 0) {
      return Error(std::string("cannot listen on ") + socket_.string() + ": " + strerror(errno));
    }
    return ok();
  }

  bool send(const std::string& message) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = socketAddress(socket_);
    bool sent = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                write(fd, message.data(), message.size()) == static_cast<ssize_t>(message.size());
    close(fd);
    return sent;
  }

  fs::path socket_;
  int lockFd_ = -1;
  int listenFd_ = -1;
};

}  // namespace

SingleInstance& realSingleInstance() {
  static UnixSingleInstance instance;
  return instance;
}

}  // namespace tw
