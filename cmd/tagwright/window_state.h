#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/json/decoder.h"

namespace tw {

class System;

// The window's placement as it was when it was last closed.
struct winState {
  int64_t X = 0;  // outer frame's top-left corner, screen pixels
  int64_t Y = 0;
  int64_t W = 1400;  // outer size, device-independent pixels
  int64_t H = 900;
  bool Max = false;

  bool operator==(const winState&) const = default;
};

inline constexpr int64_t kMinWidth = 900, kMinHeight = 600;

// The per-user data folder and window.json in it (see AppPaths).
std::filesystem::path dataDir(System& system);
std::filesystem::path statePath(System& system);

// The saved placement, or the defaults; a size below the minimum becomes 1400 x 900.
winState loadState(System& system);
// window.json's text: compact, members in the order X, Y, W, H, Max.
std::string encodeState(const winState& state);
// What the window's close saves: the shown placement, or, while maximised, the normal
// placement saved before with Max set.
winState stateToSave(System& system, bool maximised, int64_t x, int64_t y, int64_t w, int64_t h);
// Writes window.json; failures are silent.
void saveState(System& system, const winState& state);

}  // namespace tw

namespace tw::json {
template <>
struct Describe<winState> {
  static const TypeInfo& type();
};
}  // namespace tw::json
