#include "platform/files.h"

namespace tw {

Error makeDirsWith(const std::filesystem::path& dir,
                   const std::function<Error(const std::filesystem::path&)>& makeOne) {
  std::error_code ec;
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return ok();
  if (dir.has_parent_path() && dir.parent_path() != dir) {
    if (Error e = makeDirsWith(dir.parent_path(), makeOne)) return e;
  }
  return makeOne(dir);
}

Error writeAtomically(System& system, const std::filesystem::path& path, std::string_view data,
                      System::Access access, const char* suffix) {
  // A folder that could not be made shows in the write; its own error is the better reason.
  Error made = system.makeDirs(path.parent_path(), access);
  std::filesystem::path fresh = path;
  fresh += suffix;
  if (Error e = system.writeFile(fresh, data, access)) return made ? made : e;
  return system.replaceFile(fresh, path);
}

}  // namespace tw
