#include "core/settings/settings.h"

#include "platform/system.h"

namespace tw {

Settings::Settings(System& system, std::string defaultServer)
    : system_(system), defaultServer_(std::move(defaultServer)) {}

std::filesystem::path Settings::cfgPath() const {
  std::filesystem::path dir = system_.configDir();
  if (dir.empty()) dir = ".";
  return dir / "Tagwright Agent" / "config.json";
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

void Settings::saveConfig(const CfgLock&) {
  std::filesystem::path path = cfgPath();
  (void)system_.makeDirs(path.parent_path(),
                         System::Access::OwnerOnly);  // a failure shows in the write below
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  if (system_.writeFile(tmp, encodeConfig(config_), System::Access::OwnerOnly)) return;
  (void)system_.replaceFile(tmp, path);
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
