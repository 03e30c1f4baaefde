/*
 * Starts test programs with posix_spawnp and waits for them by polling. spawnProcess sends
 * standard output and error to a file it appends to, and reads input from /dev/null. waitProcess
 * reaps the pid, so each process's status can be read only once.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

// Passed as the child's environment when no list is given, so the child inherits this process's
// variables.
extern char** environ;

namespace tw::test {

pid_t spawnProcess(const std::vector<std::string>& args, const std::filesystem::path& output,
                   const std::vector<std::string>* env) {
  // These pointers point into args and env, which outlive the spawn call.
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  if (env) {
    for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in order: open the file as fd 1, copy it to fd 2, then open /dev/null as fd 0.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), env ? envp.data() : environ) !=
      0) {
    pid = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

std::optional<int> waitProcess(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    // Any other result, including an error, keeps the loop polling every 10 ms until the limit
    // passes.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // A child killed by SIGKILL (9) reports 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() > end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace tw::test
