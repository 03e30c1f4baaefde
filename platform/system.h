#pragma once

#include <cstddef>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/error.h"

namespace tw {

// Every operating-system call the agent's portable code needs, behind one interface:
// one implementation per system (system_linux.cpp, system_windows.cpp) and a recording
// fake for tests. Failures carry the system's own message text.
class System {
 public:
  virtual ~System() = default;

  // "linux" or "windows", as the status record reports it.
  virtual std::string osName() = 0;

  // The per-user roaming configuration folder (%AppData%, $XDG_CONFIG_HOME); empty when
  // the system cannot name it.
  virtual std::filesystem::path configDir() = 0;
  // The per-user local data folder (%LOCALAPPDATA%, $XDG_DATA_HOME); empty when unknown.
  virtual std::filesystem::path localDataDir() = 0;
  // A private per-user folder for run-time files ($XDG_RUNTIME_DIR); empty when there is none.
  virtual std::filesystem::path runtimeDir() = 0;
  // The running program's own file.
  virtual Result<std::filesystem::path> programPath() = 0;

  virtual Result<std::string> readFile(const std::filesystem::path& path) = 0;
  // Who may read what the program writes: the settings are the owner's only (0700/0600),
  // the window's placement and the installed program are not (0755/0644).
  // A program file is shared and can be run (0755).
  enum class Access { OwnerOnly, Shared, Program };

  // Creates the folder and its parents.
  virtual Error makeDirs(const std::filesystem::path& dir, Access access) = 0;
  // Creates or empties the file and writes `data` to it.
  virtual Error writeFile(const std::filesystem::path& path, std::string_view data,
                          Access access) = 0;
  // Renames `from` over `to`, replacing it.
  virtual Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // Deletes a file; one that is not there counts as deleted.
  virtual Error removeFile(const std::filesystem::path& path) = 0;
  // Starts a program with these arguments, without waiting for it.
  virtual Error startProgram(const std::filesystem::path& program,
                             const std::vector<std::string>& args) = 0;

  // The sign-in start entry "Tagwright Print Agent", which starts the program with
  // -background when the user signs in.
  virtual bool autoStartOn() = 0;
  virtual Error setAutoStart(bool on) = 0;

  // The Start-menu shortcut of the program `name`, and writing it to point at `target`.
  virtual std::filesystem::path shortcutPath(const std::string& name) = 0;
  virtual Error writeShortcut(const std::string& name, const std::filesystem::path& target) = 0;

  // Hands a link to the system's handler without waiting; failures are ignored.
  virtual void openURL(const std::string& link) = 0;

  // Blocks until the process is asked to stop (SIGINT/SIGTERM, console close).
  virtual void waitForStopRequest() = 0;
  // Until something else takes the stop request over, it ends the process at once with
  // status 0 (the agent has no orderly shutdown; its files are always written whole).
  virtual void endOnStopRequest() = 0;
};

// Whether file paths differ by letter case on this system.
#ifdef _WIN32
inline constexpr bool kPathsIgnoreCase = true;
#else
inline constexpr bool kPathsIgnoreCase = false;
#endif

// The implementation for the system the program was built for.
System& realSystem();

// Process-wide settings the program needs (on Linux: a closed peer gives a write error
// rather than ending the process, and a small number of heap arenas). Called once by the
// entry, before any thread starts.
void setUpProcess();

// Asks for large pages behind a big buffer that is about to be filled: first touches of
// fresh memory are costly page by page, and a request body of tens of megabytes is one.
// Only a hint; nothing happens where the system has no such thing.
void adviseLargePages(void* start, size_t size);

}  // namespace tw
