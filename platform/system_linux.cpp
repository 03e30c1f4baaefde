// The Linux face of the platform layer: XDG folders, an XDG autostart entry for the
// sign-in start, xdg-open for links.
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>

#include "platform/app_icon.h"
#include "platform/app_paths.h"
#include "platform/desktop_entry.h"
#include "platform/files.h"
#include "platform/system.h"

extern char** environ;

namespace tw {

namespace {

namespace fs = std::filesystem;

Error systemError(int err) {
  return Error(std::strerror(err));
}

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// $VAR when it names an absolute folder, else $HOME/fallback; empty when neither is known.
fs::path xdgDir(const char* var, const char* fallback) {
  std::string dir = env(var);
  if (!dir.empty() && dir.front() == '/') return dir;
  std::string home = env("HOME");
  if (home.empty()) return {};
  return fs::path(home) / fallback;
}

int stopPipe[2] = {-1, -1};

void onStopSignal(int) {
  char c = 1;
  ssize_t n = write(stopPipe[1], &c, 1);
  (void)n;
}

class LinuxSystem final : public System {
 public:
  std::string osName() override { return "linux"; }
  fs::path configDir() override { return xdgDir("XDG_CONFIG_HOME", ".config"); }
  fs::path localDataDir() override { return xdgDir("XDG_DATA_HOME", ".local/share"); }

  fs::path runtimeDir() override {
    // Only a folder of this user's own: the lock and the hand-over socket must be private.
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (xdg && *xdg == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid()) {
      return xdg;
    }
    return {};
  }

  Result<fs::path> programPath() override {
    std::error_code ec;
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return Error(ec.message());
    return p;
  }

  Result<std::string> readFile(const fs::path& path) override {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return systemError(errno);
    std::string data;
    char buf[65536];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        close(fd);
        return systemError(err);
      }
      if (n == 0) break;
      data.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return data;
  }

  Error makeDirs(const fs::path& dir, Access access) override {
    return makeDirsWith(dir, [access](const fs::path& one) {
      if (mkdir(one.c_str(), access == Access::OwnerOnly ? 0700 : 0755) != 0 && errno != EEXIST) {
        return systemError(errno);
      }
      return ok();
    });
  }

  Error writeFile(const fs::path& path, std::string_view data, Access access) override {
    mode_t mode = access == Access::OwnerOnly ? 0600 : access == Access::Program ? 0755 : 0644;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return systemError(errno);
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = write(fd, data.data() + done, data.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        int err = errno;
        close(fd);
        return systemError(err);
      }
      done += static_cast<size_t>(n);
    }
    if (close(fd) != 0) return systemError(errno);
    return ok();
  }

  Error replaceFile(const fs::path& from, const fs::path& to) override {
    if (rename(from.c_str(), to.c_str()) != 0) return systemError(errno);
    return ok();
  }

  Error removeFile(const fs::path& path) override {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return systemError(errno);
    return ok();
  }

  Error startProgram(const fs::path& program, const std::vector<std::string>& args) override {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (int err = posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
      return systemError(err);
    }
    reap(pid);
    return ok();
  }

  // Asked with every status request: the entry is read again only when the file changed
  // (another inode, size or change time), so most answers cost one stat. Change times tick
  // coarsely, so an entry changed in the last two seconds is always read: two edits within
  // one tick could otherwise look alike.
  bool autoStartOn() override {
    fs::path path = autoStartPath();
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return false;
    EntryStamp stamp{path.native(), st.st_ino, st.st_size, st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
    bool recent = time(nullptr) - st.st_ctim.tv_sec < 2;
    std::lock_guard lock(autoStartMutex_);
    if (recent || autoStartStamp_ != stamp) {
      Result<std::string> text = readFile(path);
      autoStartCached_ = !text.failed() && desktopEntryActive(text.value());
      autoStartStamp_ = stamp;
    }
    return autoStartCached_;
  }

  Error setAutoStart(bool on) override {
    fs::path path = autoStartPath();
    if (path.empty()) return Error("the configuration folder is not known");
    if (!on) {
      return removeFile(path);
    }
    Result<fs::path> self = programPath();
    if (self.failed()) return self.error();
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=Tagwright Print Agent\n"
        "Comment=Prints labels from the Tagwright label designer\n"
        "Exec=" +
        desktopExecQuote(self.value().string()) +
        " -background\n"
        "Icon=" +
        (localDataDir().empty() ? std::string("tagwright") : AppPaths::of(*this).icon.string()) +
        "\n"
        "Terminal=false\n"
        "X-GNOME-Autostart-enabled=true\n";
    return writeAtomically(*this, path, entry, Access::OwnerOnly);
  }

  fs::path shortcutPath(const std::string& name) override {
    fs::path data = localDataDir();
    return data.empty() ? fs::path() : data / "applications" / (name + ".desktop");
  }

  Error writeShortcut(const std::string& name, const fs::path& target) override {
    fs::path path = shortcutPath(name);
    if (path.empty()) return Error("the data folder is not known");
    fs::path icon = target.parent_path() / "tagwright.svg";
    (void)writeFile(icon, appIcon(), Access::Shared);
    std::string entry =
        "[Desktop Entry]\n"
        "Type=Application\n"
        "Name=" +
        name +
        "\n"
        "Comment=Design and print labels\n"
        "Exec=" +
        desktopExecQuote(target.string()) +
        "\n"
        "Icon=" +
        icon.string() +
        "\n"
        "Terminal=false\n"
        "Categories=Office;Graphics;\n"
        "StartupWMClass=tagwright\n";
    return writeAtomically(*this, path, entry, Access::Shared);
  }

  void openURL(const std::string& link) override {
    // An argument vector, never a shell: the link cannot become a command.
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(link.c_str()), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return;
    reap(pid);
  }

  void endOnStopRequest() override {
    struct sigaction sa {};
    sa.sa_handler = [](int) { _exit(0); };
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
  }

  void waitForStopRequest() override {
    if (pipe2(stopPipe, O_CLOEXEC) != 0) return;
    struct sigaction sa {};
    sa.sa_handler = onStopSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    char c;
    while (read(stopPipe[0], &c, 1) < 0 && errno == EINTR) {
    }
  }

 private:
  // Collects the program's exit on a small thread of its own; never waits for it here.
  static void reap(pid_t pid) {
    try {
      std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    } catch (...) {
      // No thread to spare: the finished program stays a zombie until the agent ends.
    }
  }

  struct EntryStamp {
    std::string path;
    ino_t inode = 0;
    off_t size = -1;
    time_t changed = 0;
    long changedNs = 0;
    bool operator==(const EntryStamp&) const = default;
  };
  std::mutex autoStartMutex_;
  EntryStamp autoStartStamp_;
  bool autoStartCached_ = false;

  fs::path autoStartPath() {
    fs::path dir = configDir();
    if (dir.empty()) return {};
    return dir / "autostart" / "tagwright-print-agent.desktop";
  }
};

}  // namespace

System& realSystem() {
  static LinuxSystem system;
  return system;
}

void adviseLargePages(void* start, size_t size) {
  // Only whole huge pages inside the buffer can be backed by them.
  constexpr uintptr_t kHuge = 2 << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(start) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void setUpProcess() {
  // A peer that closes its end must give a write error, not end the process.
  signal(SIGPIPE, SIG_IGN);
  // Each connection has a thread; glibc would give each thread its own heap arena and
  // keep their memory. Two arenas are plenty for a per-user agent.
  mallopt(M_ARENA_MAX, 2);
  // Buffers of a megabyte and more (request bodies, print data) are mapped on their own and
  // given back to the system when freed. Left to itself glibc raises this bound to the size
  // of the last such buffer freed, and later ones up to 32 MiB then stay in the heap.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace tw
