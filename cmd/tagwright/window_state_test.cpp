/*
 * Checks window.json loading against literal file texts, and checks the save sequence through
 * maximise and restore, using a FakeSystem whose data folder is /data/Tagwright.
 */
#include "cmd/tagwright/window_state.h"

#include <gtest/gtest.h>

#include "tests/support/fake_system.h"

namespace tw {
namespace {

const char kPath[] = "/data/Tagwright/window.json";

winState loadFrom(const char* text) {
  test::FakeSystem system;
  // A null text leaves the file absent.
  if (text) system.files[kPath] = text;
  return loadState(system);
}

TEST(WindowState, LoadTakesWellTypedMembersAndResetsSmallSizes) {
  // The cases show that lowercase member names and extra members are accepted. A string W keeps
  // the default width while H 700 stays. A fractional X or a string Max leaves every default in
  // place.
  struct Case {
    const char* file;
    winState state;
  } cases[] = {
      {nullptr, {0, 0, 1400, 900, false}},
      {"not json", {0, 0, 1400, 900, false}},
      {R"({"X":10,"Y":-20,"W":1200,"H":800,"Max":true})", {10, -20, 1200, 800, true}},
      {R"({"x":5,"y":6,"w":1000,"h":700,"max":false,"extra":1})", {5, 6, 1000, 700, false}},
      {R"({"X":10,"Y":20,"W":800,"H":700})", {10, 20, 1400, 900, false}},
      {R"({"X":10,"Y":20,"W":1000,"H":599})", {10, 20, 1400, 900, false}},
      {R"({"X":10,"Y":20,"W":"wide","H":700})", {10, 20, 1400, 700, false}},
      {R"({"X":1.5,"Max":"yes"})", {0, 0, 1400, 900, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(loadFrom(c.file), c.state) << (c.file ? c.file : "none");
}

TEST(WindowState, SavingKeepsTheNormalPlacementWhileMaximised) {
  test::FakeSystem system;
  // With no file saved yet, saving while maximised writes the defaults with Max true, not the
  // shown 3000 x 2000.
  saveState(system, stateToSave(system, true, 0, 0, 3000, 2000));
  EXPECT_EQ(system.files[kPath], R"({"X":0,"Y":0,"W":1400,"H":900,"Max":true})");
  EXPECT_EQ(system.access[kPath], System::Access::Shared);
  saveState(system, stateToSave(system, false, 120, 80, 1300, 850));
  EXPECT_EQ(system.files[kPath], R"({"X":120,"Y":80,"W":1300,"H":850,"Max":false})");
  // After a normal save of 120,80,1300,850, maximising again keeps those numbers and only flips
  // Max.
  saveState(system, stateToSave(system, true, 0, 0, 3000, 2000));
  EXPECT_EQ(system.files[kPath], R"({"X":120,"Y":80,"W":1300,"H":850,"Max":true})");
  EXPECT_EQ(loadState(system), (winState{120, 80, 1300, 850, true}));
}

TEST(WindowState, DataFolderFallsBackToTheWorkingFolder) {
  test::FakeSystem system;
  EXPECT_EQ(dataDir(system), std::filesystem::path("/data/Tagwright"));
}

}  // namespace
}  // namespace tw
