/*
 * Loads and saves the window's placement as window.json in the per-user data folder. Loading falls
 * back to the defaults when the file is missing or malformed, and resets a window that is too
 * small. A save while maximised keeps the normal placement read back from the file.
 */
#include "cmd/tagwright/window_state.h"

#include "core/json/writer.h"
#include "platform/app_paths.h"
#include "platform/system.h"

namespace tw {

std::filesystem::path dataDir(System& system) {
  return AppPaths::of(system).dataDir;
}

std::filesystem::path statePath(System& system) {
  return AppPaths::of(system).statePath;
}

winState loadState(System& system) {
  winState state;
  Result<std::string> text = system.readFile(statePath(system));
  if (!text.failed()) {
    winState read;
    bool wellFormed = false;
    (void)json::decode(text.value(), read, &wellFormed);
    // Only a decode the decoder marks well formed replaces the defaults. The decoder's own return
    // value is ignored.
    if (wellFormed) state = read;
  }
  // Either dimension below its minimum resets both: W 1000 with H 599 becomes 1400 x 900.
  if (state.W < kMinWidth || state.H < kMinHeight) {
    state.W = 1400;
    state.H = 900;
  }
  return state;
}

std::string encodeState(const winState& s) {
  json::Writer w;
  w.beginObject().member("X", s.X).member("Y", s.Y).member("W", s.W).member("H", s.H);
  w.member("Max", s.Max).endObject();
  return w.take();
}

winState stateToSave(System& system, bool maximised, int64_t x, int64_t y, int64_t w, int64_t h) {
  if (maximised) {
    // Reloads the stored normal placement and sets only Max, so a maximised size such as 3000 x
    // 2000 is never written.
    winState kept = loadState(system);
    kept.Max = true;
    return kept;
  }
  return winState{x, y, w, h, false};
}

void saveState(System& system, const winState& state) {
  (void)system.makeDirs(dataDir(system), System::Access::Shared);
  (void)system.writeFile(statePath(system), encodeState(state), System::Access::Shared);
}

}  // namespace tw

namespace tw::json {

const TypeInfo& Describe<winState>::type() {
  static const MemberInfo members[] = {
      member<&winState::X>("X"), member<&winState::Y>("Y"),     member<&winState::W>("W"),
      member<&winState::H>("H"), member<&winState::Max>("Max"),
  };
  static const TypeInfo info = objectType(members);
  return info;
}

}  // namespace tw::json
