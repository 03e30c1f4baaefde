/*
 * Drives Settings against a fake system's in-memory files at one path. Each test seeds or inspects
 * that file, then loads, changes, saves or resets the record, and compares the result with the
 * first-install settings from fresh(). Between them the tests show that a broken file changes
 * nothing, that wrong-typed members are skipped one at a time, and that saves go through a .tmp
 * file and fail silently. They also show that a reset keeps AutoStartSet and the station status,
 * and that a foreign or released lock ends the process.
 */
#include "core/settings/settings.h"

#include <gtest/gtest.h>

#include "tests/support/fake_system.h"

namespace tw {
namespace {

const char kPath[] = "/config/Tagwright Agent/config.json";
const char kDefault[] = "https://tagwright.example";

// First-install settings.
Config fresh(bool autoStartSet = false) {
  // Matches what loadConfig leaves when the file supplies nothing: every member is empty or false
  // except Server, which falls back to the default origin.
  Config c;
  c.Server = kDefault;
  c.AutoStartSet = autoStartSet;
  return c;
}

class SettingsTest : public ::testing::Test {
 protected:
  // Loads `text` as a fresh process would.
  Config loadFrom(const std::string& text) {
    // A second Settings object over the same fake files, so each call starts from an empty record
    // as a new process would; the Config it returns is a copy taken under that object's lock.
    system.files[kPath] = text;
    Settings fromFile(system, kDefault);
    fromFile.loadConfig();
    CfgLock held = fromFile.lock();
    return fromFile.config(held);
  }

  test::FakeSystem system;
  Settings settings{system, kDefault};
};

TEST_F(SettingsTest, MissingOrBrokenFileGivesEmptySettingsWithTheDefaultServer) {
  settings.loadConfig();
  {
    CfgLock held = settings.lock();
    EXPECT_EQ(settings.config(held), fresh());
  }
  // loadConfig only reads, so a missing file stays missing.
  EXPECT_TRUE(system.files.empty()) << "nothing is written until the first change";
  // Each text fails as a whole (not JSON, empty, cut short, junk after an array), so the decoded
  // copy is dropped and only the default Server is filled in.
  for (const char* text : {"not json", "", "{\"stationOn\": true", "[1,2]x"}) {
    Settings other(system, kDefault);
    system.files[kPath] = text;
    other.loadConfig();
    CfgLock held = other.lock();
    EXPECT_EQ(other.config(held), fresh()) << text;
  }
}

TEST_F(SettingsTest, LoadTakesWellTypedMembersAndSkipsTheRest) {
  // STATIONTOKEN still lands in StationToken, so member names match without regard to case. The
  // string "yes" for a bool is skipped on its own, leaving StationOn false, and the unknown member
  // is ignored.
  Config c = loadFrom(R"({
    "netPrinters": [{"name": "Shelf", "host": "10.0.0.7", "port": 9100}],
    "STATIONTOKEN": "code", "stationPrinter": "Zebra", "stationOn": "yes",
    "server": "", "autoStartSet": true, "somethingElse": 1})");
  EXPECT_EQ(c.NetPrinters, (std::vector<NetPrinter>{{"Shelf", "10.0.0.7", 9100}}));
  EXPECT_EQ(c.StationToken, "code");
  EXPECT_EQ(c.StationPrinter, "Zebra");
  EXPECT_FALSE(c.StationOn);
  // An empty server in the file counts as unset and is replaced by the default.
  EXPECT_EQ(c.Server, kDefault);
  EXPECT_TRUE(c.AutoStartSet);
  // A null array decodes to an empty vector rather than failing.
  EXPECT_TRUE(loadFrom(R"({"netPrinters": null})").NetPrinters.empty());
}

TEST_F(SettingsTest, SaveWritesIndentedFileThroughTmpAndRename) {
  settings.loadConfig();
  {
    CfgLock held = settings.lock();
    settings.config(held).NetPrinters.push_back({"A<&>", "fe80::1", 9100});
    settings.config(held).StationOn = true;
    settings.saveConfig(held);
  }
  // After the rename only the final file exists. The .tmp name is gone, but its recorded access
  // shows it was written owner-only.
  ASSERT_EQ(system.files.count(kPath), 1u);
  EXPECT_EQ(system.files.count(std::string(kPath) + ".tmp"), 0u);
  EXPECT_EQ(system.dirsMade, std::vector<std::string>{"/config/Tagwright Agent"});
  EXPECT_EQ(system.access[std::string(kPath) + ".tmp"], System::Access::OwnerOnly);
  EXPECT_EQ(system.files[kPath],
            "{\n"
            "  \"netPrinters\": [\n"
            "    {\n"
            "      \"name\": \"A\\u003c\\u0026\\u003e\",\n"
            "      \"host\": \"fe80::1\",\n"
            "      \"port\": 9100\n"
            "    }\n"
            "  ],\n"
            "  \"stationToken\": \"\",\n"
            "  \"stationPrinter\": \"\",\n"
            "  \"stationOn\": true,\n"
            "  \"server\": \"https://tagwright.example\",\n"
            "  \"autoStartSet\": false\n"
            "}");
  // What was written loads back the same.
  Settings again(system, kDefault);
  again.loadConfig();
  CfgLock a = again.lock(), b = settings.lock();
  EXPECT_EQ(again.config(a), settings.config(b));
}

// Step 0 fails the write and step 1 fails the rename. Both times the old file stays on disk and
// the changed record stays in memory. failMkdir is still set for the final save, which lands
// anyway, so here a failed directory creation alone does not stop the write.
TEST_F(SettingsTest, FailedSavesAreSilentAndKeepTheOldFile) {
  system.files[kPath] = R"({"stationPrinter": "Old"})";
  settings.loadConfig();
  for (int step = 0; step < 2; ++step) {
    system.failWrites = step == 0;
    system.failRenames = step == 1;
    system.failMkdir = true;
    CfgLock held = settings.lock();
    settings.config(held).StationPrinter = "New";
    settings.saveConfig(held);
    EXPECT_EQ(settings.config(held).StationPrinter, "New");
    EXPECT_EQ(system.files[kPath], R"({"stationPrinter": "Old"})");
  }
  system.failRenames = false;
  CfgLock held = settings.lock();
  settings.saveConfig(held);
  EXPECT_NE(system.files[kPath].find("\"stationPrinter\": \"New\""), std::string::npos);
}

// The loaded file sets every member, so comparing with fresh(true) proves each was cleared except
// AutoStartSet.
TEST_F(SettingsTest, ResetClearsAllButAutoStartSetAndTheStationStatus) {
  system.files[kPath] = (R"({"netPrinters":[{"name":"A","host":"h","port":1}],"stationToken":"t",
              "stationPrinter":"p","stationOn":true,"server":"https://other","autoStartSet":true})");
  settings.loadConfig();
  {
    CfgLock held = settings.lock();
    settings.status(held).lastErr = "earlier";
  }
  settings.resetConfig();
  CfgLock held = settings.lock();
  EXPECT_EQ(settings.config(held), fresh(true));
  EXPECT_EQ(settings.status(held).lastErr, "earlier");
  // The reset is written at once, with autoStartSet carried over.
  EXPECT_NE(system.files[kPath].find("\"autoStartSet\": true"), std::string::npos);
}

// When the system gives no config folder, the path is built under the working folder ".".
TEST_F(SettingsTest, PathFallsBackToTheWorkingFolder) {
  system.configDirPath = "";
  EXPECT_EQ(settings.cfgPath(), std::filesystem::path("./Tagwright Agent/config.json"));
}

#if GTEST_HAS_DEATH_TEST && !defined(_WIN32)
// A held lock from another Settings object, and this object's own lock after unlock(), both fail
// opens() and abort with the message.
TEST_F(SettingsTest, TheRecordOpensOnlyWithItsOwnHeldLock) {
  Settings other(system, kDefault);
  EXPECT_DEATH(
      {
        CfgLock held = other.lock();
        settings.config(held);
      },
      "settings used without their lock");
  EXPECT_DEATH(
      {
        CfgLock held = settings.lock();
        held.unlock();
        settings.status(held);
      },
      "settings used without their lock");
}
#endif

}  // namespace
}  // namespace tw
