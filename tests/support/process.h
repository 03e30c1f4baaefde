#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tw::test {

// Starts a program (found on PATH) with standard input from /dev/null and standard output
// and error appended to `output`. `env`: the whole environment, or none for this process's.
// -1 when it could not be started.
pid_t spawnProcess(const std::vector<std::string>& args, const std::filesystem::path& output,
                   const std::vector<std::string>* env = nullptr);

// The exit status (128 + signal when killed), or none when it did not end within `limit`.
std::optional<int> waitProcess(pid_t pid, std::chrono::milliseconds limit);

}  // namespace tw::test
