#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(DesktopEntry, ExecQuotingEscapesWhatTheFormatReserves) {
  EXPECT_EQ(desktopExecQuote("/home/a b/tagwright"), "\"/home/a b/tagwright\"");
  EXPECT_EQ(desktopExecQuote("/x/\"q\"$HOME`id`"), "\"/x/\\\"q\\\"\\$HOME\\`id\\`\"");
  EXPECT_EQ(desktopExecQuote("/x\\y"), "\"/x\\\\\\\\y\"");
  EXPECT_EQ(desktopExecQuote("/100%/t"), "\"/100%%/t\"");
}

TEST(DesktopEntry, ActiveUnlessHiddenOrNotAnEntry) {
  EXPECT_TRUE(desktopEntryActive("[Desktop Entry]\nType=Application\nExec=x\n"));
  EXPECT_TRUE(desktopEntryActive("# c\n[Desktop Entry]\nHidden=false\n"));
  EXPECT_TRUE(desktopEntryActive("[Desktop Entry]\n[Other]\nHidden=true\n"));
  EXPECT_FALSE(desktopEntryActive("[Desktop Entry]\nHidden=true\n"));
  EXPECT_FALSE(desktopEntryActive("[Desktop Entry]\r\nHidden = true\r\n"));
  EXPECT_FALSE(desktopEntryActive("Type=Application\n"));
  EXPECT_FALSE(desktopEntryActive(""));
}

}  // namespace
}  // namespace tw
