/*
 * Declares the in-memory System. It gives fixed answers for the OS name and directories, and
 * public fields a test sets to make calls fail or reads to inspect what was written, created,
 * started and opened.
 */
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system.h"

namespace tw::test {

// An in-memory System that records what it is asked to do and fails on request.
class FakeSystem : public System {
 public:
  std::string osName() override { return "testos"; }
  // Read without taking `mutex`, unlike most other calls.
  std::filesystem::path configDir() override { return configDirPath; }
  std::filesystem::path localDataDir() override { return "/data"; }
  // An empty path for the runtime directory.
  std::filesystem::path runtimeDir() override { return {}; }
  Result<std::filesystem::path> programPath() override;
  Result<std::string> readFile(const std::filesystem::path& path) override;
  Error makeDirs(const std::filesystem::path& dir, Access access) override;
  Error writeFile(const std::filesystem::path& path, std::string_view data, Access access) override;
  Error removeFile(const std::filesystem::path& path) override;
  Error startProgram(const std::filesystem::path& program,
                     const std::vector<std::string>& args) override;
  Error replaceFile(const std::filesystem::path& from, const std::filesystem::path& to) override;
  bool autoStartOn() override;
  Error setAutoStart(bool on) override;
  std::filesystem::path shortcutPath(const std::string& name) override;
  Error writeShortcut(const std::string& name, const std::filesystem::path& target) override;
  void openURL(const std::string& link) override;
  // Both stop-request hooks return at once.
  void waitForStopRequest() override {}
  void endOnStopRequest() override {}

  // Test controls; guarded by `mutex` where handlers may touch them concurrently.
  std::mutex mutex;
  std::filesystem::path configDirPath = "/config";
  // File contents by generic path; writeFile, replaceFile and writeShortcut fill it and readFile
  // reads it.
  std::map<std::string, std::string> files;
  // Every directory makeDirs was asked for, in order, failed or not.
  std::vector<std::string> dirsMade;
  std::vector<std::string> openedLinks;
  std::vector<std::string> started;  // "program arg1 arg2"
  // The Access passed on the latest successful writeFile of each path.
  std::map<std::string, Access> access;
  bool autoStart = false;
  // Set: writeFile fails without storing anything.
  bool failWrites = false;
  // Set: replaceFile fails and leaves both paths as they were.
  bool failRenames = false;
  // Set: makeDirs fails, though it still records the directory.
  bool failMkdir = false;
  bool failShortcut = false;
  bool failStart = false;
  std::string autoStartError;  // non-empty: setAutoStart fails with it
};

}  // namespace tw::test
