#include "utils/date_time.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(DateTime, EncodesDaysSinceTheEpoch) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
  EXPECT_EQ(EncodeDate(1994, 11, 6), 34644.0);
  EXPECT_EQ(EncodeDate(1, 1, 1), -693593.0);
  EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465.0);
  EXPECT_EQ(EncodeTime(12, 0, 0), 0.5);
}

TEST(DateTime, RejectsDatesAndTimesThatDoNotExist) {
  EXPECT_FALSE(EncodeDate(2023, 2, 29));
  EXPECT_TRUE(EncodeDate(2024, 2, 29));
  EXPECT_FALSE(EncodeDate(1900, 2, 29));
  EXPECT_TRUE(EncodeDate(2000, 2, 29));
  EXPECT_FALSE(EncodeDate(0, 1, 1));
  EXPECT_FALSE(EncodeDate(10000, 1, 1));
  EXPECT_FALSE(EncodeDate(2020, 13, 1));
  EXPECT_FALSE(EncodeDate(2020, 4, 31));
  EXPECT_FALSE(EncodeTime(24, 0, 0));
  EXPECT_FALSE(EncodeTime(0, 60, 0));
  EXPECT_FALSE(EncodeTime(0, 0, -1));
}

TEST(DateTime, DecodesWhatItEncodes) {
  const double value = *EncodeDate(2107, 12, 31) + *EncodeTime(23, 59, 58, 500);
  const auto t = DecodeDateTime(value);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->year, 2107);
  EXPECT_EQ(t->month, 12);
  EXPECT_EQ(t->day, 31);
  EXPECT_EQ(t->hour, 23);
  EXPECT_EQ(t->minute, 59);
  EXPECT_EQ(t->second, 58);
  EXPECT_EQ(t->millisecond, 500);
  EXPECT_FALSE(DecodeDateTime(1e300));
  EXPECT_FALSE(DecodeDateTime(*EncodeDate(1, 1, 1) - 1));
}

}  // namespace
}  // namespace trevalle
