#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/settings/config.h"

namespace tw {

class System;

// Held while the settings or the station status are read or changed. It guards short
// copy-or-change steps and the settings file's write, never network traffic or printing.
using CfgLock = std::unique_lock<std::mutex>;

// The phone-printing station's runtime status: in memory only, never saved.
struct StationStatus {
  std::optional<WallTime> lastSeen;  // last successful pull; none before the first
  std::string lastErr;               // last cycle's error; empty after a good cycle
};

// The process-wide settings record, its file and its lock.
class Settings {
 public:
  Settings(System& system, std::string defaultServer);

  CfgLock lock() { return CfgLock(cfgLock_); }

  // The record and the status; the lock token shows the caller holds the lock.
  Config& config(const CfgLock&) { return config_; }
  StationStatus& status(const CfgLock&) { return status_; }

  const std::string& defaultServer() const { return defaultServer_; }

  // config.json's path, worked out afresh each time.
  std::filesystem::path cfgPath() const;

  // Reads the file once at start; a missing or broken file leaves the record empty.
  void loadConfig();
  // Writes the record through a ".tmp" file renamed over the old one. Failures are silent:
  // the record in memory stays as changed and the next save writes it.
  void saveConfig(const CfgLock&);
  // Back to first-install settings, keeping AutoStartSet; saved at once.
  void resetConfig();

 private:
  System& system_;
  const std::string defaultServer_;
  std::mutex cfgLock_;
  Config config_;
  StationStatus status_;
};

}  // namespace tw
