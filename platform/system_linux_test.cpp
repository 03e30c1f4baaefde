/*
 * Checks the Linux `System` returned by `realSystem()` against the real file system, environment
 * and processes. Each test makes a temporary folder with `test::TempDir` and sets `HOME`,
 * `XDG_CONFIG_HOME` or `PATH` through a `test::ScopedEnv` held for a block or for the test, so
 * `realSystem()` reads the test's values. The tests cover folder lookup, owner-only permission
 * bits, file replacement and its error text, the autostart desktop entry, and how `openURL` hands
 * a link to `xdg-open`.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "platform/desktop_entry.h"
#include "platform/system.h"
#include "tests/support/temp_dir.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// An empty `XDG_CONFIG_HOME` and a relative `XDG_DATA_HOME` both fall back to `HOME`'s `.config`
// and `.local/share`. Once the inner block ends, an absolute `XDG_CONFIG_HOME` is used exactly as
// given.
TEST(LinuxSystem, FoldersFollowXdgThenHome) {
  test::TempDir dir;
  System& system = realSystem();
  test::ScopedEnv home("HOME", dir.path().string());
  {
    test::ScopedEnv config("XDG_CONFIG_HOME", "");
    test::ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
    EXPECT_EQ(system.configDir(), dir.path() / ".config");
    EXPECT_EQ(system.localDataDir(), dir.path() / ".local/share");
  }
  test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "c").string());
  EXPECT_EQ(system.configDir(), dir.path() / "c");
  EXPECT_EQ(system.osName(), "linux");
}

TEST(LinuxSystem, OwnerOnlyFilesAndFolders) {
  test::TempDir dir;
  System& system = realSystem();
  fs::path nested = dir.path() / "a" / "b";
  // Both `a` and `a/b` are made in one call. The returned `Error` tests false on success, hence
  // the `ASSERT_FALSE` checks throughout.
  ASSERT_FALSE(system.makeDirs(nested, System::Access::OwnerOnly));
  struct stat st {};
  ASSERT_EQ(stat(nested.c_str(), &st), 0);
  // Only the permission bits are compared: 0700 for an owner-only folder here, and 0600 for an
  // owner-only file below.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_FALSE(system.writeFile(nested / "f.tmp", "data", System::Access::OwnerOnly));
  ASSERT_EQ(stat((nested / "f.tmp").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // `replaceFile` moves `f.tmp` onto `f`, so afterwards `f` holds the data and reading `f.tmp`
  // fails.
  ASSERT_FALSE(system.replaceFile(nested / "f.tmp", nested / "f"));
  EXPECT_EQ(system.readFile(nested / "f").value(), "data");
  EXPECT_TRUE(system.readFile(nested / "f.tmp").failed());
  // A missing source reports the system's own message text, not a number.
  Error missing = system.replaceFile(nested / "none", nested / "f");
  EXPECT_EQ(missing.text(), "No such file or directory");
}

TEST(LinuxSystem, AutoStartEntryRoundTrips) {
  test::TempDir dir;
  test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "cfg").string());
  System& system = realSystem();
  // The entry is expected under `$XDG_CONFIG_HOME/autostart`, and its folder does not exist before
  // `setAutoStart(true)`.
  fs::path entry = dir.path() / "cfg/autostart/tagwright-print-agent.desktop";
  EXPECT_FALSE(system.autoStartOn());
  EXPECT_FALSE(system.setAutoStart(false)) << "removing a missing entry succeeds";
  ASSERT_FALSE(system.setAutoStart(true));
  EXPECT_TRUE(system.autoStartOn());
  std::ifstream in(entry);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The `Exec` line must name this running test binary, read from `/proc/self/exe`, quoted by
  // `desktopExecQuote` and followed by `-background`.
  fs::path self = fs::read_symlink("/proc/self/exe");
  EXPECT_NE(text.find("Name=Tagwright Print Agent\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=" + desktopExecQuote(self.string()) + " -background\n"),
            std::string::npos);
  // The entry is written by way of a `.tmp` file, which must not be left behind.
  EXPECT_FALSE(fs::exists(entry.string() + ".tmp"));

  // `Hidden=true` makes `autoStartOn` report off even though the file exists.
  std::ofstream(entry) << "[Desktop Entry]\nHidden=true\n";
  EXPECT_FALSE(system.autoStartOn());
  // Edited in place to the same size: still read again, by its change time.
  std::ofstream(entry) << "[Desktop Entry]\nHidden=xxxx\n";
  EXPECT_TRUE(system.autoStartOn());
  ASSERT_FALSE(system.setAutoStart(false));
  EXPECT_FALSE(fs::exists(entry));
}

TEST(LinuxSystem, AutoStartFailureCarriesTheSystemsMessage) {
  test::TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  // `XDG_CONFIG_HOME` names a plain file, so making the `autostart` folder under it fails with the
  // system's `ENOTDIR` text.
  test::ScopedEnv config("XDG_CONFIG_HOME", (dir.path() / "file").string());
  Error e = realSystem().setAutoStart(true);
  EXPECT_EQ(e.text(), "Not a directory");
}

TEST(LinuxSystem, OpenUrlRunsXdgOpenWithTheLinkAsOneArgument) {
  test::TempDir dir;
  fs::path script = dir.path() / "xdg-open";
  fs::path out = dir.path() / "args";
  // The fake `xdg-open` prints its argument count and then each argument, and moves the finished
  // file into place so the wait below never reads a half-written file.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > " << out.string() << ".part\n"
                        << "mv " << out.string() << ".part " << out.string() << "\n";
  fs::permissions(script, fs::perms::owner_all);
  test::ScopedEnv path("PATH", dir.path().string() + ":/usr/bin:/bin");
  realSystem().openURL("https://x.example/?a=1&b=$(touch pwned);`id`");
  // Polls for up to 500 × 10 ms = 5 s for the started program to write its output.
  for (int i = 0; i < 500 && !fs::exists(out); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream in(out);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Expects exactly one argument, carried whole: the `$(...)` and backquotes were not run by a
  // shell, and no file named `pwned` appears in the working folder.
  EXPECT_EQ(text, "1|https://x.example/?a=1&b=$(touch pwned);`id`|");
  EXPECT_FALSE(fs::exists("pwned"));
}

}  // namespace
}  // namespace tw
