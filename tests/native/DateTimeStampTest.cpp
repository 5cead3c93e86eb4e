/*
 * DateTimeStamp writes 17 digits, as in 4+2+2+2+2+2+3, with year 999 padded to 0999.
 */
#include <gtest/gtest.h>

#include "core/DateTimeStamp.h"

namespace eapack {
namespace {

TEST(DateTimeStamp, EveryFieldZeroPaddedInItsPlace) {
  EXPECT_EQ(DateTimeStamp({2025, 2, 3, 4, 5, 6, 0}), "20250203040506000");
  EXPECT_EQ(DateTimeStamp({999, 12, 1, 0, 0, 0, 999}), "09991201000000999");
  EXPECT_EQ(DateTimeStamp({2024, 1, 31, 23, 59, 59, 7}).size(), 17u);
}

} // namespace
} // namespace eapack
