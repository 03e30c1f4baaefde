/*
 * Tests SelfInstall and Uninstall against a FakeSystem in which the program runs from
 * /opt/Tagwright/tagwright and the data folder is /data. Each test starts with only the fixture's
 * one file, so each install path, shortcut text and started program is read straight from the
 * fake's maps.
 */
#include "cmd/tagwright/install.h"

#include <gtest/gtest.h>

#include "tests/support/fake_system.h"

namespace tw {
namespace {

// FakeSystem: the program runs from /opt/Tagwright/tagwright; data folder /data.
class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override { system.files["/opt/Tagwright/tagwright"] = "PROGRAM"; }
  test::FakeSystem system;
};

TEST_F(InstallTest, AFirstStartCopiesAddsTheShortcutAndHandsOver) {
  EXPECT_TRUE(SelfInstall(system, "Tagwright", "tagwright"));
  EXPECT_EQ(system.files["/data/Tagwright/tagwright"], "PROGRAM");
  // The copy was written to tagwright.new with program access, and that name is gone afterwards
  // because the rename replaced the destination with it.
  EXPECT_EQ(system.access["/data/Tagwright/tagwright.new"], System::Access::Program);
  EXPECT_EQ(system.files.count("/data/Tagwright/tagwright.new"), 0u);
  EXPECT_EQ(system.files["/menu/Tagwright.lnk"], "-> /data/Tagwright/tagwright");
  EXPECT_EQ(system.started, std::vector<std::string>{"/data/Tagwright/tagwright"});
}

TEST_F(InstallTest, TheInstalledCopyRunsOn) {
  // Each spelling names the installed copy itself once the dots and doubled slashes are resolved,
  // so nothing may be copied or started.
  for (const char* path : {"/data/Tagwright/tagwright", "/data/./Tagwright//tagwright",
                           "/data/x/../Tagwright/tagwright"}) {
    struct Here : test::FakeSystem {
      std::filesystem::path where;
      Result<std::filesystem::path> programPath() override { return where; }
    } here;
    here.where = path;
    EXPECT_FALSE(SelfInstall(here, "Tagwright", "tagwright")) << path;
    EXPECT_TRUE(here.started.empty());
    EXPECT_TRUE(here.files.empty());
  }
}

// A shortcut failure still counts as installed, but a failed start or a failed rename returns
// false.
TEST_F(InstallTest, FailuresRunFromWhereItIs) {
  system.failShortcut = true;
  EXPECT_TRUE(SelfInstall(system, "Tagwright", "tagwright")) << "no shortcut still installs";
  system.failStart = true;
  EXPECT_FALSE(SelfInstall(system, "Tagwright", "tagwright"));
  system.failStart = false;
  system.failRenames = true;
  EXPECT_FALSE(SelfInstall(system, "Tagwright", "tagwright"));
  // A failed rename leaves the .new copy behind for the next attempt.
  EXPECT_EQ(system.files["/data/Tagwright/tagwright.new"], "PROGRAM") << "left for the next try";
}

TEST_F(InstallTest, UninstallRemovesOnlyTheShortcutAndTheSignInEntry) {
  ASSERT_TRUE(SelfInstall(system, "Tagwright", "tagwright"));
  system.autoStart = true;
  Uninstall(system, "Tagwright");
  EXPECT_FALSE(system.autoStart);
  EXPECT_EQ(system.files.count("/menu/Tagwright.lnk"), 0u);
  EXPECT_EQ(system.files.count("/data/Tagwright/tagwright"), 1u);
  // Runs again after the shortcut and the sign-in entry are already gone, and must not fail.
  Uninstall(system, "Tagwright");  // nothing there: nothing happens
}

}  // namespace
}  // namespace tw
