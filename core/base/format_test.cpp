/*
 * Checks that verbs fill in order, whatever their letter, and how percent signs and missing
 * arguments are handled.
 */
#include "core/base/format.h"

#include <gtest/gtest.h>

namespace tw {
namespace {

TEST(Sprintf, FillsVerbsInOrder) {
  EXPECT_EQ(Sprintf("Added network printer %s (%s:%d)", "Shelf", "10.0.0.7", int64_t{9100}),
            "Added network printer Shelf (10.0.0.7:9100)");
  EXPECT_EQ(Sprintf("Failed: %s on %s: %v", "", "P", Error("boom")), "Failed:  on P: boom");
  EXPECT_EQ(Sprintf("100%% %s", "sure"), "100% sure");
  // The second %s has no argument left, so it is marked as missing.
  EXPECT_EQ(Sprintf("%s and %s", "one"), "one and %!s(MISSING)");
}

}  // namespace
}  // namespace tw
