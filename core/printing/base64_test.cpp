/*
 * Tests decodeBase64InPlace on valid text with line breaks and on faults whose offset it must
 * report. It also round-trips random bytes through encodeBase64 for every length from 0 to 199.
 */
#include "core/printing/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace tw {
namespace {

TEST(Base64, DecodesStandardTextSkippingLineBreaks) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"SGVsbG8=", "Hello"},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"Zm9vYmFy", "foobar"},
      {"Zm9v\r\nYmFy\n", "foobar"},
      {"\r\n", ""},
      {"Z\nm\r9\nv", "foo"},
      {"QQ=\r\n=", "A"},
      {"//79", "\xff\xfe\xfd"},
  };
  for (const Case& c : cases) {
    // Decoding overwrites its argument, so each case works on a copy.
    std::string data = c.in;
    EXPECT_EQ(decodeBase64InPlace(data), std::nullopt) << c.in;
    EXPECT_EQ(data, c.out) << c.in;
  }
}

TEST(Base64, ReportsWhereDecodingFailed) {
  struct Case {
    std::string in;
    // The offset counts every character of the input, line breaks included: in "SGVsbG8=\r\nx" the
    // x is at 10, and a quantum cut short reports its start, 4 for "SGVsbG8".
    size_t at;
  } cases[] = {
      {"SGVsbG8", 4},                           // padding missing: the unfinished quantum's start
      {"SGVsbG8-", 7},                          // URL-safe alphabet
      {"SGVs_G8=", 4},       {"SGVsbG8==", 8},  // text after the padding
      {"QQ==QQ==", 4},       {"=", 0},         {"Q===", 1}, {"QQ=", 3},
      {"QQ=x", 2},           {"SGVs bG8=", 4},  // blanks are not skipped
      {"SGVsbG8=\r\nx", 10},
  };
  for (const Case& c : cases) {
    std::string data = c.in;
    EXPECT_EQ(decodeBase64InPlace(data), c.at) << c.in;
  }
}

TEST(Base64, RoundTripsRandomBytesInEveryLength) {
  std::mt19937 rng(7);
  // The lengths cover all three remainders modulo 3, so every padding form, no "=", one or two, is
  // encoded and then decoded.
  for (size_t len = 0; len < 200; ++len) {
    std::string bytes(len, '\0');
    for (char& b : bytes) b = static_cast<char>(rng());
    std::string text = encodeBase64(bytes);
    // Four characters come out for each started group of three bytes: 5 bytes give 8.
    EXPECT_EQ(text.size(), (len + 2) / 3 * 4);
    // Line breaks anywhere are skipped.
    for (size_t at = 54; at < text.size(); at += 57) text.insert(at, "\r\n");
    // ASSERT stops this length here, because after a failed decode the text holds no useful bytes
    // to compare.
    ASSERT_EQ(decodeBase64InPlace(text), std::nullopt) << len;
    EXPECT_EQ(text, bytes) << len;
  }
  EXPECT_EQ(encodeBase64("Hello"), "SGVsbG8=");
}

}  // namespace
}  // namespace tw
