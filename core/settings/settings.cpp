#include "core/settings/settings.h"

#include <cstdio>
#include <cstdlib>

#include "platform/app_paths.h"
#include "platform/files.h"
#include "platform/system.h"

namespace tw {

Settings::Settings(System& system, std::string defaultServer)
    : system_(system), defaultServer_(std::move(defaultServer)) {}

void Settings::check(const CfgLock& held) const {
  if (!held.opens(this)) {
    std::fputs("settings used without their lock\n", stderr);
    std::abort();
  }
}

std::filesystem::path Settings::cfgPath() const {
  return AppPaths::of(system_).cfgPath;
}

void Settings::loadConfig() {
  CfgLock held = lock();
  Result<std::string> text = system_.readFile(cfgPath());
  if (!text.failed()) {
    // Decode into a copy first: text that is not JSON as a whole must change nothing,
    // while a member of the wrong type is only skipped.
    Config loaded = config_;
    bool wellFormed = false;
    (void)json::decode(text.value(), loaded, &wellFormed);
    if (wellFormed) config_ = std::move(loaded);
  }
  if (config_.Server.empty()) config_.Server = defaultServer_;
}

void Settings::saveConfig(const CfgLock& held) {
  check(held);
  (void)writeAtomically(system_, cfgPath(), encodeConfig(config_), System::Access::OwnerOnly);
}

void Settings::resetConfig() {
  CfgLock held = lock();
  bool autoStartSet = config_.AutoStartSet;
  config_ = Config{};
  config_.Server = defaultServer_;
  config_.AutoStartSet = autoStartSet;
  saveConfig(held);
}

}  // namespace tw
