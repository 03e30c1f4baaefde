/*
 * Checks the JSON writer from the outside. First it runs appendQuoted's escaping over a table of
 * inputs and expected texts. Then it builds whole documents through chained Writer calls, in both
 * styles, and compares each with its exact expected text.
 */
#include "core/json/writer.h"

#include <gtest/gtest.h>

namespace tw::json {
namespace {

// The output starts empty, so the result holds only the quoted value that appendQuoted appended.
std::string escaped(std::string_view s) {
  std::string out;
  appendQuoted(out, s);
  return out;
}

TEST(JsonWriter, EscapesStringsTheWayPagesExpect) {
  // The fields are std::string, not views, so the case built with an explicit length keeps its
  // embedded NUL and all five bytes.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", R"("plain")"},
      {"<b>&</b>", R"("\u003cb\u003e\u0026\u003c/b\u003e")"},
      {"quote\" back\\slash", R"("quote\" back\\slash")"},
      {"line\nfeed\r\ttab", R"("line\nfeed\r\ttab")"},
      {std::string("nul\0x", 5), R"("nul\u0000x")"},
      {"\x1f", R"("\u001f")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xe2\x80\xa8|\xe2\x80\xa9", R"("\u2028|\u2029")"},
      // Bytes that are not UTF-8 become U+FFFD, one per bad byte.
      {"a\xff"
       "b",
       R"("a\ufffdb")"},
      {"\xc3", R"("\ufffd")"},                      // cut sequence
      {"\xc0\xaf", R"("\ufffd\ufffd")"},            // overlong
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // surrogate
  };
  // Printing the input after a failed check shows which case broke.
  for (const Case& c : cases) EXPECT_EQ(escaped(c.in), c.out) << c.in;
}

TEST(JsonWriter, CompactKeepsWrittenOrder) {
  Writer w;
  w.beginObject().member("z", 1).member("a", "x").key("list").beginArray();
  w.boolean(true).null().beginObject().endObject().beginArray().endArray();
  w.endArray().endObject();
  // Members come out in the order written, z before a, with no blanks between tokens in compact
  // style.
  EXPECT_EQ(w.text(), R"({"z":1,"a":"x","list":[true,null,{},[]]})");
}

TEST(JsonWriter, IndentedUsesTwoBlanksAndNoFinalLineFeed) {
  Writer w(Writer::Style::Indented);
  w.beginObject().key("list").beginArray().beginObject().member("n", int64_t{-5}).endObject();
  w.endArray().key("empty").beginArray().endArray().member("b", false).endObject();
  // Empty containers stay "[]" with nothing inside them, each nested level adds two blanks, and
  // the text ends at the closing brace with no line feed.
  EXPECT_EQ(w.text(),
            "{\n  \"list\": [\n    {\n      \"n\": -5\n    }\n  ],\n  \"empty\": [],\n"
            "  \"b\": false\n}");
}

}  // namespace
}  // namespace tw::json
