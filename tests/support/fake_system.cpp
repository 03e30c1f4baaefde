/*
 * Keeps files, created directories, started programs, opened links and the auto-start flag in
 * public maps and fields. Paths are keyed by their generic string with forward slashes. Every
 * method except programPath and shortcutPath takes `mutex`, and the fail flags and error strings
 * make the matching operation return an error instead.
 */
#include "tests/support/fake_system.h"

namespace tw::test {

Result<std::filesystem::path> FakeSystem::programPath() {
  return std::filesystem::path("/opt/Tagwright/tagwright");
}

Result<std::string> FakeSystem::readFile(const std::filesystem::path& path) {
  std::lock_guard lock(mutex);
  auto it = files.find(path.generic_string());
  if (it == files.end()) return Error("No such file or directory");
  return it->second;
}

// The directory is recorded even when failMkdir makes the call fail.
Error FakeSystem::makeDirs(const std::filesystem::path& dir, Access) {
  std::lock_guard lock(mutex);
  dirsMade.push_back(dir.generic_string());
  return failMkdir ? Error("Permission denied") : ok();
}

Error FakeSystem::writeFile(const std::filesystem::path& path, std::string_view data, Access how) {
  std::lock_guard lock(mutex);
  // A failed write changes neither `files` nor `access`.
  if (failWrites) return Error("Permission denied");
  files[path.generic_string()] = std::string(data);
  access[path.generic_string()] = how;
  return ok();
}

// Removing a file that isn't there still succeeds.
Error FakeSystem::removeFile(const std::filesystem::path& path) {
  std::lock_guard lock(mutex);
  files.erase(path.generic_string());
  return ok();
}

Error FakeSystem::startProgram(const std::filesystem::path& program,
                               const std::vector<std::string>& args) {
  std::lock_guard lock(mutex);
  if (failStart) return Error("cannot start");
  std::string line = program.generic_string();
  // Each argument joins with one space, so program "/opt/x" with args {"--a", "b"} records "/opt/x
  // --a b"; nothing is recorded when failStart is set.
  for (const std::string& a : args) line += " " + a;
  started.push_back(line);
  return ok();
}

Error FakeSystem::replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::lock_guard lock(mutex);
  if (failRenames) return Error("Permission denied");
  // The contents move to `to`, replacing any file there, and `from` is erased; the Access recorded
  // for `from` stays where it was.
  auto it = files.find(from.generic_string());
  if (it == files.end()) return Error("No such file or directory");
  files[to.generic_string()] = it->second;
  files.erase(it);
  return ok();
}

bool FakeSystem::autoStartOn() {
  std::lock_guard lock(mutex);
  return autoStart;
}

Error FakeSystem::setAutoStart(bool on) {
  std::lock_guard lock(mutex);
  if (!autoStartError.empty()) return Error(autoStartError);
  autoStart = on;
  return ok();
}

std::filesystem::path FakeSystem::shortcutPath(const std::string& name) {
  return "/menu/" + name + ".lnk";
}

Error FakeSystem::writeShortcut(const std::string& name, const std::filesystem::path& target) {
  std::lock_guard lock(mutex);
  if (failShortcut) return Error("no shell");
  // Builds the same "/menu/<name>.lnk" path as shortcutPath; the file holds "-> " followed by the
  // target.
  files["/menu/" + name + ".lnk"] = "-> " + target.generic_string();
  return ok();
}

void FakeSystem::openURL(const std::string& link) {
  std::lock_guard lock(mutex);
  openedLinks.push_back(link);
}

}  // namespace tw::test
