// The Windows face of the platform layer: %AppData% and %LocalAppData%, the per-user Run
// key for the sign-in start, the system's link handler, a Start-menu shortcut.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/windows_text.h"

namespace tw {

namespace {

namespace fs = std::filesystem;

// `autoStartOn` and `setAutoStart` both use this key and value name, so the two stay in step.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
const wchar_t kRunValue[] = L"Tagwright Print Agent";

// Turns the thread's last Win32 error into an `Error` carrying the system's message. Call it
// straight after the failing call, before another call can change that code.
Error lastError() {
  return Error(win::systemMessage(GetLastError()));
}

// An unset variable and an empty one both give an empty path, which callers such as `localDataDir`
// treat as absent.
fs::path envPath(const wchar_t* name) {
  const wchar_t* v = _wgetenv(name);
  return v && *v ? fs::path(v) : fs::path();
}

// The system folder (C:\Windows\System32): programs the agent starts come from there, never
// from the search path, so nothing planted beside the program runs instead.
fs::path systemFolder() {
  wchar_t dir[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(dir, MAX_PATH);
  // A zero return means failure, and a return of `MAX_PATH` or more is the size the path would
  // need. Both give an empty path.
  return n > 0 && n < MAX_PATH ? fs::path(dir) : fs::path();
}

// Closes a kernel handle or a registry key on every way out.
struct Handle {
  HANDLE h = nullptr;
  ~Handle() {
    // `CreateFileW` returns `INVALID_HANDLE_VALUE` on failure, so that value is never passed to
    // `CloseHandle`.
    if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  bool valid() const { return h && h != INVALID_HANDLE_VALUE; }
  // Closes now, reporting the result (a file's last write can fail here).
  bool close() { return CloseHandle(std::exchange(h, nullptr)); }
};
// Closes an opened registry key when it leaves scope. `k` stays null when opening fails, and then
// nothing is closed.
struct Key {
  HKEY k = nullptr;
  ~Key() {
    if (k) RegCloseKey(k);
  }
};

// Quotes one argument the way the C runtime splits command lines.
std::wstring quoteArgument(const std::wstring& arg) {
  // An argument with no space, tab, newline, vertical tab or quote passes bare. An empty argument
  // still gets quotes, or it would vanish from the line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  // Backslashes are counted as a run, because they need doubling only when a quote or the closing
  // quote follows them.
  for (size_t i = 0;; ++i) {
    size_t backslashes = 0;
    while (i < arg.size() && arg[i] == L'\\') ++i, ++backslashes;
    // At the end of the argument, trailing backslashes are doubled so the closing quote stays
    // unescaped: `C:\my dir\` becomes `"C:\my dir\\"`.
    if (i == arg.size()) {
      out.append(backslashes * 2, L'\\');
      break;
    }
    // A run before a quote is doubled and one more backslash escapes the quote itself: `a\"b`
    // becomes `"a\\\"b"`.
    if (arg[i] == L'"') {
      out.append(backslashes * 2 + 1, L'\\');
    } else {
      out.append(backslashes, L'\\');
    }
    out += arg[i];
  }
  return out + L"\"";
}

// The program's path is quoted like any argument and comes first, where the child sees it as
// `argv[0]`.
std::wstring commandLine(const fs::path& program, const std::vector<std::wstring>& args) {
  std::wstring line = quoteArgument(program.wstring());
  for (const std::wstring& a : args) line += L" " + quoteArgument(a);
  return line;
}

enum class Shown { Normally, Hidden };
enum class Wait { No, UntilItEnds };

// Starts a program, its window shown or not, and waits for it or not.
Error start(const fs::path& program, const std::vector<std::wstring>& args, Shown shown, Wait wait,
            const wchar_t* environment = nullptr) {
  std::wstring line = commandLine(program, args);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (shown == Shown::Hidden) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
  }
  PROCESS_INFORMATION pi{};
  // A caller-supplied environment is UTF-16 and must end in two NULs, as `writeShortcut` builds
  // it.
  DWORD flags = environment ? CREATE_UNICODE_ENVIRONMENT : 0;
  // `program` is given as the image name, so `CreateProcessW` does not search for it, and the
  // command line only supplies what the child sees as its arguments. `line.data()` is passed
  // because `CreateProcessW` may write into the command-line buffer.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags,
                      const_cast<wchar_t*>(environment), nullptr, &si, &pi)) {
    return lastError();
  }
  // Both handles close on return. With `Wait::No` the child keeps running on its own.
  Handle process{pi.hProcess}, thread{pi.hThread};
  if (wait == Wait::UntilItEnds) WaitForSingleObject(process.h, INFINITE);
  return ok();
}

// Shared with the console handler in `waitForStopRequest`, which is a capture-less lambda and
// cannot hold state of its own.
HANDLE stopEvent = nullptr;

class WindowsSystem final : public System {
 public:
  std::string osName() override { return "windows"; }
  fs::path configDir() override { return envPath(L"APPDATA"); }
  fs::path localDataDir() override {
    fs::path local = envPath(L"LOCALAPPDATA");
    return local.empty() ? envPath(L"APPDATA") : local;
  }
  // No runtime folder is used on Windows, so an empty path is returned.
  fs::path runtimeDir() override { return {}; }

  Result<fs::path> programPath() override {
    std::wstring buffer(MAX_PATH, L'\0');
    // When the path does not fit, `GetModuleFileNameW` truncates it and returns the buffer size.
    // The buffer therefore doubles from `MAX_PATH` until the returned length is smaller than the
    // buffer.
    for (;;) {
      DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return lastError();
      if (n < buffer.size()) return fs::path(buffer.substr(0, n));
      buffer.resize(buffer.size() * 2);
    }
  }

  Result<std::string> readFile(const fs::path& path) override {
    Handle f{CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!f.valid()) return lastError();
    std::string data;
    // Reads 64 KiB at a time until `ReadFile` succeeds with zero bytes, which marks the end of the
    // file.
    char buf[65536];
    DWORD n = 0;
    for (;;) {
      if (!ReadFile(f.h, buf, sizeof buf, &n, nullptr)) return lastError();
      if (n == 0) break;
      data.append(buf, n);
    }
    return data;
  }

  // The per-user folders are the user's own; new folders take their parent's permissions.
  Error makeDirs(const fs::path& dir, Access) override {
    return makeDirsWith(dir, [](const fs::path& one) {
      // An existing folder counts as made, so making the same path twice does not fail. A null
      // security descriptor lets the folder inherit from its parent.
      if (!CreateDirectoryW(one.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        return lastError();
      }
      return ok();
    });
  }

  // The per-user folders are the user's own; files take their folder's permissions.
  Error writeFile(const fs::path& path, std::string_view data, Access) override {
    // `CREATE_ALWAYS` truncates an existing file. Share mode 0 keeps other openers out while it is
    // written.
    Handle f{CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (!f.valid()) return lastError();
    size_t done = 0;
    while (done < data.size()) {
      DWORD n = 0;
      // Each call writes at most 1 MiB, which fits `WriteFile`'s `DWORD` count. `done` advances by
      // the byte count `WriteFile` reports.
      DWORD piece = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1 << 20));
      if (!WriteFile(f.h, data.data() + done, piece, &n, nullptr)) return lastError();
      done += n;
    }
    // The close is checked because a failure of the last write can surface only when the handle
    // closes.
    if (!f.close()) return lastError();
    return ok();
  }

  Error replaceFile(const fs::path& from, const fs::path& to) override {
    // `MOVEFILE_REPLACE_EXISTING` lets the move overwrite `to`, so a written temporary file can
    // take the old file's place.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return lastError();
    return ok();
  }

  Error removeFile(const fs::path& path) override {
    // A missing file or a missing folder is not an error, so removing twice succeeds.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND &&
        GetLastError() != ERROR_PATH_NOT_FOUND) {
      return lastError();
    }
    return ok();
  }

  Error startProgram(const fs::path& program, const std::vector<std::string>& args) override {
    std::vector<std::wstring> wide;
    for (const std::string& a : args) wide.push_back(win::u16(a));
    return start(program, wide, Shown::Normally, Wait::No);
  }

  fs::path shortcutPath(const std::string& name) override {
    return envPath(L"APPDATA") / L"Microsoft\\Windows\\Start Menu\\Programs" /
           win::u16(name + ".lnk");
  }

  Error writeShortcut(const std::string& name, const fs::path& target) override {
    // The three values reach the script only through its environment, never its text.
    static const wchar_t kScript[] =
        L"$s=(New-Object -ComObject WScript.Shell).CreateShortcut($env:TW_LNK);"
        L"$s.TargetPath=$env:TW_EXE;$s.Description=$env:TW_NAME;$s.Save()";
    std::wstring environment;
    // Copies the current environment one NUL-terminated string at a time, up to the empty string
    // that ends the block.
    if (wchar_t* block = GetEnvironmentStringsW()) {
      const wchar_t* p = block;
      while (*p) {
        size_t n = wcslen(p);
        environment.append(p, n + 1);
        p += n + 1;
      }
      FreeEnvironmentStringsW(block);
    }
    // The three `TW_` variables go after the inherited ones, each ending in its own NUL, followed
    // by the extra NUL that ends the block.
    for (const std::wstring& v : {L"TW_LNK=" + shortcutPath(name).wstring(),
                                  L"TW_EXE=" + target.wstring(), L"TW_NAME=" + win::u16(name)}) {
      environment.append(v).push_back(L'\0');
    }
    environment.push_back(L'\0');
    // PowerShell is taken from the system folder by full path. The call waits for it to end, with
    // its window hidden, so the script has finished before this returns.
    fs::path powershell = systemFolder() / L"WindowsPowerShell\\v1.0\\powershell.exe";
    return start(powershell, {L"-NoProfile", L"-NonInteractive", L"-Command", kScript},
                 Shown::Hidden, Wait::UntilItEnds, environment.c_str());
  }

  bool autoStartOn() override {
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key.k) != ERROR_SUCCESS) {
      return false;
    }
    DWORD type = 0;
    LONG status = RegQueryValueExW(key.k, kRunValue, nullptr, &type, nullptr, nullptr);
    // Only a string value counts as on. A missing key, a missing value, or a value of another type
    // counts as off.
    return status == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ);
  }

  Error setAutoStart(bool on) override {
    Key key;
    // Creates the Run key if it is absent. Registry calls return their error code rather than
    // setting the last error, so `status` goes to `systemMessage` directly.
    LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_SET_VALUE, nullptr, &key.k, nullptr);
    if (status != ERROR_SUCCESS) return Error(win::systemMessage(static_cast<DWORD>(status)));
    Error result;
    if (on) {
      Result<fs::path> self = programPath();
      if (self.failed()) {
        result = self.error();
      } else {
        // The path is quoted so that a folder with spaces stays one token ahead of `-background`.
        std::wstring data = L"\"" + self.value().wstring() + L"\" -background";
        status =
            RegSetValueExW(key.k, kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                           static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
        if (status != ERROR_SUCCESS) result = Error(win::systemMessage(static_cast<DWORD>(status)));
      }
    } else {
      status = RegDeleteValueW(key.k, kRunValue);
      // Deleting a value that is not there counts as success, so turning autostart off twice does
      // not fail.
      if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        result = Error(win::systemMessage(static_cast<DWORD>(status)));
      }
    }
    return result;
  }

  void openURL(const std::string& link) override {
    (void)start(systemFolder() / L"rundll32.exe", {L"url.dll,FileProtocolHandler", win::u16(link)},
                Shown::Normally, Wait::No);
  }

  void waitForStopRequest() override {
    // A manual-reset event that starts unset. Any console control event sets it, which ends the
    // wait below, and returning `TRUE` marks the event as handled.
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
          SetEvent(stopEvent);
          return TRUE;
        },
        TRUE);
    WaitForSingleObject(stopEvent, INFINITE);
  }

  void endOnStopRequest() override {
    // Here any console control event ends the process at once with exit code 0.
    SetConsoleCtrlHandler(
        [](DWORD) -> BOOL {
          ExitProcess(0);
          return TRUE;
        },
        TRUE);
  }
};

}  // namespace

System& realSystem() {
  // One `WindowsSystem` serves the whole process and is made on the first call.
  static WindowsSystem system;
  return system;
}

void setUpProcess() {}  // nothing process-wide to change on Windows

// Large pages on Windows need a privilege a user's program does not hold.
void adviseLargePages(void*, size_t) {}

}  // namespace tw
