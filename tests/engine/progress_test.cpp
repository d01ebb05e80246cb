#include "engine/progress.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(TotalPercentsDone, ThreeFilesCoverTheWholeRangeInThirds) {
  struct Case {
    int percents, index, total;
  } cases[] = {
      {0, 0, 0},    {100, 0, 33},  // first file: 0..33
      {0, 1, 33},   {100, 1, 66},  // second: +33 (33.3 rounded)
      {0, 2, 67},   {100, 2, 100}, // third: +67 (66.7 rounded)
      {50, 2, 83},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TotalPercentsDone(static_cast<std::uint8_t>(c.percents), c.index, 3), c.total)
        << c.percents << "% of file " << c.index;
  }
}

TEST(TotalPercentsDone, HalvesRoundToEvenAndOneFileIsItsOwnPercentage) {
  EXPECT_EQ(TotalPercentsDone(0, 1, 8), 12);  // 12.5 -> 12
  EXPECT_EQ(TotalPercentsDone(0, 3, 8), 38);  // 37.5 -> 38
  EXPECT_EQ(TotalPercentsDone(77, 0, 1), 77);
}

TEST(SplitTimeLeft, HoursMinutesSeconds) {
  struct Case {
    std::int32_t seconds;
    TimeLeft expected;
  } cases[] = {
      {3725, {1, 2, 5}},
      {59, {0, 0, 59}},
      {3600 * 27 + 61, {27, 1, 1}},
      {0, {0, 0, 0}},
      {-3, {0, 0, -3}},  // a transfer of unknown size counts down from zero
  };
  for (const Case& c : cases) {
    const TimeLeft t = SplitTimeLeft(c.seconds);
    EXPECT_EQ(t.hours, c.expected.hours) << c.seconds;
    EXPECT_EQ(t.minutes, c.expected.minutes) << c.seconds;
    EXPECT_EQ(t.seconds, c.expected.seconds) << c.seconds;
  }
}

}  // namespace
}  // namespace trevalle
