#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "core/base/clock.h"
#include "core/settings/config.h"

namespace tw {

class System;

class Settings;

// Held while the settings or the station status are read or changed. It guards short
// copy-or-change steps and the settings file's write, never network traffic or printing.
// Only Settings::lock() makes one, and it opens only the settings that made it.
class CfgLock {
 public:
  CfgLock(CfgLock&&) = default;
  CfgLock& operator=(CfgLock&&) = default;
  // Lets go before the end of the scope; the token then opens nothing.
  void unlock() { held_.unlock(); }

 private:
  friend class Settings;
  CfgLock(const Settings* owner, std::mutex& mutex) : owner_(owner), held_(mutex) {}
  bool opens(const Settings* settings) const { return owner_ == settings && held_.owns_lock(); }

  const Settings* owner_;
  std::unique_lock<std::mutex> held_;
};

// The phone-printing station's runtime status: in memory only, never saved.
struct StationStatus {
  std::optional<WallTime> lastSeen;  // last successful pull; none before the first
  std::string lastErr;               // last cycle's error; empty after a good cycle
};

// The process-wide settings record, its file and its lock.
class Settings {
 public:
  Settings(System& system, std::string defaultServer);

  CfgLock lock() { return CfgLock(this, cfgLock_); }

  // The record and the status, through the token of this object's own lock; any other
  // token (another object's, or one let go) ends the process as the programming error it is.
  Config& config(const CfgLock& held) {
    check(held);
    return config_;
  }
  StationStatus& status(const CfgLock& held) {
    check(held);
    return status_;
  }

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
  void check(const CfgLock& held) const;

  System& system_;
  const std::string defaultServer_;
  std::mutex cfgLock_;
  Config config_;
  StationStatus status_;
};

}  // namespace tw
