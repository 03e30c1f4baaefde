#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tw::test {

// A fresh folder in the system's temporary folder, the owner's only, removed with everything in it
// at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Sets an environment variable for the scope and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value);
  ~ScopedEnv();

 private:
  void set(const std::string& value);
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tw::test
