/*
 * Copies the running program, and any companion files built beside it, into the install directory,
 * adds a shortcut and starts the installed copy. Uninstall turns off auto-start and removes the
 * shortcut. It leaves the installed files in place. All file and process work goes through System,
 * and each copy is written by writeAtomically with a ".new" suffix.
 */
#include "cmd/tagwright/install.h"

#include "core/base/text.h"
#include "platform/app_paths.h"
#include "platform/files.h"
#include "platform/system.h"

namespace tw {

namespace {

// Paths are compared lexically, so "a/./b" equals "a/b" but links are not followed. Case is folded
// when kPathsIgnoreCase is set.
bool samePath(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::string x = a.lexically_normal().string(), y = b.lexically_normal().string();
  return kPathsIgnoreCase ? equalFoldAscii(x, y) : x == y;
}

}  // namespace

Error copyFile(System& system, const std::filesystem::path& source,
               const std::filesystem::path& destination) {
  Result<std::string> bytes = system.readFile(source);
  if (bytes.failed()) return bytes.error();
  return writeAtomically(system, destination, bytes.value(), System::Access::Program, ".new");
}

bool SelfInstall(System& system, const std::string& name, const std::string& fileName) {
  Result<std::filesystem::path> self = system.programPath();
  if (self.failed()) return false;
  std::filesystem::path target = installDir(system, name) / fileName;
  // The result is true only when a new installed copy was started. Running from the target itself
  // returns false, so the installed copy does not copy over itself.
  if (samePath(self.value(), target)) return false;  // this is the installed copy
  if (system.makeDirs(installDir(system, name), System::Access::Shared)) return false;
  if (copyFile(system, self.value(), target)) return false;
  for (const char* companion : kCompanionFiles) {
    if (!*companion) continue;
    std::filesystem::path from = self.value().parent_path() / companion;
    // A companion that cannot be read beside this program is skipped. One that is read but fails
    // to copy stops the install with false.
    if (system.readFile(from).failed()) continue;  // not built beside this copy
    if (copyFile(system, from, installDir(system, name) / companion)) return false;
  }
  (void)system.writeShortcut(name, target);  // a missing shortcut does not stop the install
  // The installed copy is started with no arguments.
  return !system.startProgram(target, {}).failed();
}

void Uninstall(System& system, const std::string& name) {
  (void)system.setAutoStart(false);
  (void)system.removeFile(system.shortcutPath(name));
}

}  // namespace tw
