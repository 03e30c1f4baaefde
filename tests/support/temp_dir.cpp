/*
 * Scoped helpers for tests. TempDir makes a folder with a random name and removes it with its
 * contents on destruction. ScopedEnv records a variable's value before setting it, then restores
 * or removes it on destruction.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace tw::test {

TempDir::TempDir() {
  std::random_device random;
  // When a name is taken, create_directory fails and another random name is tried, up to 100
  // times.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path candidate =
        std::filesystem::temp_directory_path() / ("tagwright-test-" + std::to_string(random()));
    std::error_code ec;
    if (std::filesystem::create_directory(candidate, ec)) {
      // Replace leaves only the owner's read, write and search bits.
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, ec);
      path_ = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder could be made");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps the destructor from throwing.
  std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
  // old_ stays empty when the variable was unset, so the destructor removes the variable instead
  // of setting it empty.
  if (const char* v = getenv(name_.c_str())) old_ = v;
  set(value);
}

void ScopedEnv::set(const std::string& value) {
#ifdef _WIN32
  _putenv_s(name_.c_str(), value.c_str());
#else
  setenv(name_.c_str(), value.c_str(), 1);
#endif
}

ScopedEnv::~ScopedEnv() {
  if (old_) {
    set(*old_);
  } else {
#ifdef _WIN32
    _putenv_s(name_.c_str(), "");
#else
    unsetenv(name_.c_str());
#endif
  }
}

}  // namespace tw::test
