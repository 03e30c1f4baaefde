/*
 * Exercises decodeInto through json::decode on small records. The tests cover each kind of member,
 * case-folded names, null and absent members, wrongly typed members, malformed text, nesting depth
 * and list replacement. They also cover Text that stays a view into the source versus an owned
 * copy, and how settleTexts then hands out the bytes.
 */
#include "core/json/decoder.h"

#include <gtest/gtest.h>

#include <optional>

namespace tw {
namespace {

struct Item {
  std::string Name;
  int64_t Count = 0;
};

// Text members, alone and in a list, so tests can see which strings stay as views into the source.
struct Pieces {
  std::vector<json::Text> Data;
  json::Text Title;
};

struct Sample {
  std::string Text;
  int64_t Whole = 0;
  double Real = 0;
  bool Flag = false;
  std::vector<std::string> Words;
  std::vector<Item> Items;
  std::optional<std::string> Maybe;
};

}  // namespace

namespace json {
// The members array and the TypeInfo are function statics, so the span inside info stays valid for
// every later decode.
template <>
struct Describe<Item> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&Item::Name>("name"),
                                         member<&Item::Count>("count")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
template <>
struct Describe<Sample> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {
        member<&Sample::Text>("text"),   member<&Sample::Whole>("whole"),
        member<&Sample::Real>("real"),   member<&Sample::Flag>("flag"),
        member<&Sample::Words>("words"), member<&Sample::Items>("items"),
        member<&Sample::Maybe>("maybe"),
    };
    static const TypeInfo info = objectType(members);
    return info;
  }
};
template <>
struct Describe<Pieces> {
  static const TypeInfo& type() {
    static const MemberInfo members[] = {member<&Pieces::Data>("data"),
                                         member<&Pieces::Title>("title")};
    static const TypeInfo info = objectType(members);
    return info;
  }
};
}  // namespace json

namespace {

TEST(JsonDecoder, FillsEveryKindOfMember) {
  Sample s;
  Error e = json::decode(
      R"({"text":"a\u00e9\n","whole":-42,"real":1.5,"flag":true,"words":["x","y"],
          "items":[{"name":"p","count":3},{"name":"q"}],"maybe":"here","unknown":{"deep":[1,{}]}})",
      s);
  ASSERT_FALSE(e) << e.text();
  EXPECT_EQ(s.Text, "a\xc3\xa9\n");
  EXPECT_EQ(s.Whole, -42);
  EXPECT_EQ(s.Real, 1.5);
  EXPECT_TRUE(s.Flag);
  EXPECT_EQ(s.Words, (std::vector<std::string>{"x", "y"}));
  ASSERT_EQ(s.Items.size(), 2u);
  EXPECT_EQ(s.Items[0].Name, "p");
  EXPECT_EQ(s.Items[0].Count, 3);
  // The second item has no "count", so its Count keeps the default 0.
  EXPECT_EQ(s.Items[1].Count, 0);
  EXPECT_EQ(s.Maybe, "here");
}

TEST(JsonDecoder, MatchesNamesWithoutCase) {
  Sample s;
  ASSERT_FALSE(json::decode(R"({"TEXT":"upper","Whole":7})", s));
  EXPECT_EQ(s.Text, "upper");
  EXPECT_EQ(s.Whole, 7);
  // Two spellings of one member fill the same field, like a repeated member: the last wins.
  ASSERT_FALSE(json::decode(R"({"text":"exact","Text":"folded"})", s));
  EXPECT_EQ(s.Text, "folded");
}

TEST(JsonDecoder, PrefersAnExactNameOverAFoldedOne) {
  // Null types and locators are enough here because findMember only reads keys.
  static const json::MemberInfo members[] = {{"id", nullptr, nullptr}, {"ID", nullptr, nullptr}};
  EXPECT_EQ(json::findMember(members, "ID"), &members[1]);
  // "Id" matches neither key exactly, so the folded pass returns the first member, "id".
  EXPECT_EQ(json::findMember(members, "Id"), &members[0]);
  EXPECT_EQ(json::findMember(members, "idx"), nullptr);
}

TEST(JsonDecoder, NullAndAbsentLeaveFieldsAlone) {
  Sample s;
  s.Text = "kept";
  s.Words = {"kept"};
  // "maybe":null leaves the optional empty because on_null never resolves a field slot, so
  // prepare's emplace never runs.
  ASSERT_FALSE(json::decode(R"({"text":null,"words":null,"maybe":null})", s));
  EXPECT_EQ(s.Text, "kept");
  EXPECT_EQ(s.Words, std::vector<std::string>{"kept"});
  EXPECT_FALSE(s.Maybe.has_value());
  // A null root leaves the whole record untouched.
  ASSERT_FALSE(json::decode("null", s));
  EXPECT_EQ(s.Text, "kept");
}

TEST(JsonDecoder, WrongTypesAreReportedButOtherMembersAreTaken) {
  Sample s;
  bool wellFormed = false;
  // The "flag" mismatch is noted and the later members are still filled; the error text is that
  // first mismatch.
  Error e = json::decode(R"({"flag":"yes","text":"taken","whole":2})", s, &wellFormed);
  EXPECT_TRUE(e);
  EXPECT_TRUE(wellFormed);
  EXPECT_EQ(e.text(), "\"flag\" must be true or false, not text");
  EXPECT_FALSE(s.Flag);
  EXPECT_EQ(s.Text, "taken");
  EXPECT_EQ(s.Whole, 2);
}

TEST(JsonDecoder, RefusesWhatIsNotTheRightValue) {
  struct Case {
    const char* text;
    bool wellFormed;
  } cases[] = {
      {"", false},
      {"   ", false},
      {"{", false},
      {R"({"text":"x"} x)", false},
      {R"({"text":"x"}{})", false},
      {"{'text':1}", false},
      {"{\"text\":\"\xff\"}", false},  // not UTF-8
      {R"({"whole":1.5})", true},
      {R"({"whole":1e3})", true},
      {R"({"whole":9223372036854775808})", true},
      {R"({"real":1e999})", true},
      {R"({"real":NaN})", false},
      {R"({"words":"x"})", true},
      {R"({"words":[1]})", true},
      {R"({"items":[[]]})", true},
      {"[]", true},
      {"\"text\"", true},
  };
  // Every case must fail. wellFormed starts at the opposite of the expected value, so the second
  // check proves decodeInto wrote it. The well-formed cases fail on type: 1.5 and 1e3 reach an
  // Integer as doubles, 9223372036854775808 is past int64, 1e999 is not finite, and an array or a
  // string meets the Object root.
  for (const Case& c : cases) {
    Sample s;
    bool wellFormed = !c.wellFormed;
    EXPECT_TRUE(json::decode(c.text, s, &wellFormed)) << c.text;
    EXPECT_EQ(wellFormed, c.wellFormed) << c.text;
  }
}

TEST(JsonDecoder, TakesTrailingWhiteSpaceAndLargeWholeNumbers) {
  Sample s;
  // 9223372036854775807 fits int64 and arrives through on_int64. 3 arrives as an integer and is
  // converted for the double field.
  ASSERT_FALSE(json::decode(" {\"whole\": 9223372036854775807, \"real\": 3} \r\n\t", s));
  EXPECT_EQ(s.Whole, 9223372036854775807);
  EXPECT_EQ(s.Real, 3.0);
}

TEST(JsonDecoder, GuardsNestingDepth) {
  Sample s;
  // 998 brackets inside the object make a depth of 999, within max_depth 1000; 5000 brackets
  // exceed it and the parser fails.
  std::string deep = R"({"unknown":)" + std::string(998, '[') + std::string(998, ']') + "}";
  EXPECT_FALSE(json::decode(deep, s));
  std::string tooDeep = R"({"unknown":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_TRUE(json::decode(tooDeep, s));
}

TEST(JsonDecoder, ListsAreReplacedNotAppended) {
  Sample s;
  s.Words = {"old", "older"};
  // on_array_begin clears the vector before any element arrives, so both old words are gone.
  ASSERT_FALSE(json::decode(R"({"words":["new"]})", s));
  EXPECT_EQ(s.Words, std::vector<std::string>{"new"});
  ASSERT_FALSE(json::decode(R"({"words":[]})", s));
  EXPECT_TRUE(s.Words.empty());
}

TEST(JsonDecoder, PlainTextIsLeftInTheSourceAndEscapedTextIsCopied) {
  std::string source = R"({"data":["AAAA","B\u0042","CCCCCC",null],"title":"T","data":)"
                       R"(["QUJD","REVGR0g=","x\ny"]})";
  Pieces p;
  ASSERT_FALSE(json::decode(source, p));
  // The second "data" replaced the first, as with any list.
  ASSERT_EQ(p.Data.size(), 3u);
  EXPECT_TRUE(p.Data[0].pointsIntoSource());
  EXPECT_EQ(p.Data[0].view, "QUJD");
  EXPECT_EQ(p.Data[0].view.data(), source.data() + source.find("QUJD"));
  EXPECT_TRUE(p.Data[1].pointsIntoSource());
  EXPECT_FALSE(p.Data[2].pointsIntoSource());
  EXPECT_EQ(p.Data[2].own, "x\ny");
  EXPECT_EQ(p.Title.view, "T");

  const char* buffer = source.data();
  // "REVGR0g=" is eight bytes, the longest view, so it takes the source buffer after the other two
  // are copied out.
  std::vector<std::string> settled = json::settleTexts(p.Data, source);
  EXPECT_EQ(settled, (std::vector<std::string>{"QUJD", "REVGR0g=", "x\ny"}));
  // The largest plain text took the source's memory; the source is left empty.
  EXPECT_EQ(settled[1].data(), buffer);
  EXPECT_TRUE(source.empty());
  EXPECT_TRUE(p.Data.empty());
}

TEST(JsonDecoder, TextsThatAreNotTextAreReported) {
  Pieces p;
  EXPECT_EQ(json::decode(R"({"title":5})", p).text(), "\"title\" must be text, not a number");
  std::string source = R"({"data":[1,"A"]})";
  // The number 1 still appends an empty Text, so the list has two elements and settles to an empty
  // string and "A".
  EXPECT_EQ(json::decode(source, p).text(), "\"list element\" must be text, not a number");
  ASSERT_EQ(p.Data.size(), 2u);
  EXPECT_EQ(json::settleTexts(p.Data, source), (std::vector<std::string>{"", "A"}));
}

}  // namespace
}  // namespace tw
