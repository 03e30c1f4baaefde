/*
 * Checks trimSpace against ASCII blanks and multi-byte blanks at either end, and checks cutUtf8
 * with byte limits that fall inside, before and exactly at the end of multi-byte characters.
 */
#include "core/base/text.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(Text, TrimSpaceRemovesUnicodeBlanksOnly) {
  EXPECT_EQ(trimSpace("  \t\n Zebra \r\v\f"), "Zebra");
  EXPECT_EQ(trimSpace("\xc2\xa0\xe3\x80\x80Label\xe2\x80\x83\xe2\x80\xa9"), "Label");
  EXPECT_EQ(trimSpace("\xc2\x85x\xe1\x9a\x80"), "x");
  EXPECT_EQ(trimSpace("a b"), "a b");
  EXPECT_EQ(trimSpace("   "), "");
  // spaceAtFront compares all three bytes, and this third byte lies past the U+2000..U+200A range
  // it accepts, so the text is returned whole.
  EXPECT_EQ(trimSpace("\xe2\x80\x8b"
                      "x"),
            "\xe2\x80\x8b"
            "x");  // zero-width space is not white space
  EXPECT_EQ(trimSpace("\xc3\xa9"), "\xc3\xa9");
}

TEST(Text, CutUtf8NeverSplitsACharacter) {
  EXPECT_EQ(cutUtf8("abc", 80), "abc");
  std::string ascii(81, 'a');
  EXPECT_EQ(cutUtf8(ascii, 80), std::string(80, 'a'));
  std::string accented = std::string(79, 'a') + "\xc3\xa9";  // 81 bytes, é straddles byte 80
  EXPECT_EQ(cutUtf8(accented, 80), std::string(79, 'a'));
  // 78 plus four bytes is 82. Byte 80 and byte 79 are continuation bytes, so the cut steps back
  // over both and stops on the lead byte at 78.
  std::string emoji = std::string(78, 'a') + "\xf0\x9f\x98\x80";
  EXPECT_EQ(cutUtf8(emoji, 80), std::string(78, 'a'));
  std::string exact = std::string(78, 'a') + "\xc3\xa9";  // 80 bytes
  EXPECT_EQ(cutUtf8(exact + "b", 80), exact);
}

}  // namespace
}  // namespace tw
