#include "platform/hand_over.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(HandOverTest, FolderAndArgumentsComeBackAsTheyWere) {
  const HandOver cases[] = {
      {"C:\\Users\\ana", {}},
      {"/home/ana", {"-portable", "", "two words", "Ünïcode ✓"}},
      {"", {""}},
  };
  for (const HandOver& sent : cases) {
    std::optional<HandOver> got = decodeHandOver(encodeHandOver(sent));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, sent) << sent.folder;
  }
}

TEST(HandOverTest, AnOverlongMessageIsRefused) {
  EXPECT_TRUE(decodeHandOver(std::string(kMaxHandOver, 'a')));
  EXPECT_FALSE(decodeHandOver(std::string(kMaxHandOver + 1, 'a')));
}

}  // namespace
}  // namespace tw
