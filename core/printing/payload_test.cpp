/*
 * Tests the cursor by reading whole payloads with every mix of peek size and consumed amount,
 * empty parts included. It also checks that peek returns a view into the part, with no copy, when
 * it can.
 */
#include "core/printing/payload.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

// Reads the whole payload in pieces of `piece` bytes, taking `take` of each piece.
std::string readAll(const RawPayload& payload, size_t piece, size_t take) {
  PayloadCursor cursor(payload);
  std::vector<char> scratch;
  std::string out;
  while (!cursor.done()) {
    std::string_view v = cursor.peek(piece, scratch);
    // Taking less than was peeked leaves the rest for the next peek, which must start exactly
    // where advance stopped.
    size_t n = std::min(take, v.size());
    out.append(v.substr(0, n));
    cursor.advance(n);
  }
  return out;
}

TEST(Payload, JoinsPartsAndRepeatsCopiesWhateverThePieceSize) {
  std::vector<std::string> parts = {"AB", "", "CDE", "F"};
  RawPayload payload{parts, 3};
  EXPECT_EQ(payload.size(), 18u);
  // Pieces of 1 to 7 bytes cross part and copy boundaries at every alignment of the 6-byte copy;
  // 100 gathers all 18 bytes into scratch at once.
  for (size_t piece : {1, 2, 4, 5, 6, 7, 100}) {
    for (size_t take : {1, 3, 100}) {
      EXPECT_EQ(readAll(payload, piece, take), "ABCDEFABCDEFABCDEF") << piece << "/" << take;
    }
  }
}

TEST(Payload, EmptyPartsMakeAnEmptyPayload) {
  std::vector<std::string> parts = {"", ""};
  // Five copies of nothing still total 0 bytes, so the cursor is done as soon as it is made.
  RawPayload payload{parts, 5};
  EXPECT_EQ(payload.size(), 0u);
  EXPECT_TRUE(PayloadCursor(payload).done());
}

TEST(Payload, PeekPointsIntoThePartWhenItCan) {
  std::vector<std::string> parts = {std::string(10, 'x')};
  RawPayload payload{parts, 1};
  PayloadCursor cursor(payload);
  std::vector<char> scratch;
  // The same pointer proves the view points into the part, and an untouched scratch shows nothing
  // was gathered.
  EXPECT_EQ(cursor.peek(4, scratch).data(), parts[0].data());
  EXPECT_TRUE(scratch.empty());
}

}  // namespace
}  // namespace tw
