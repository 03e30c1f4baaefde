#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "core/base/error.h"
#include "platform/system.h"

namespace tw {

// Creates `dir` and its missing parents, one folder at a time with `makeOne` (the system's
// own call); a folder that is already there is left alone.
Error makeDirsWith(const std::filesystem::path& dir,
                   const std::function<Error(const std::filesystem::path&)>& makeOne);

// Writes `data` through `path` + `suffix` renamed over `path`, so readers never see half a
// file; the folder is made first. A failed rename leaves the new file for the next try.
Error writeAtomically(System& system, const std::filesystem::path& path, std::string_view data,
                      System::Access access, const char* suffix = ".tmp");

}  // namespace tw
