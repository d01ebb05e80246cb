#include "utils/percent.h"

#include <gtest/gtest.h>

#include <limits>

namespace trevalle {
namespace {

TEST(Percent, RoundsHalvesToEvenAndKeepsTheLowEightBits) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double part, whole;
    int expected;
  } cases[] = {
      {50, 200, 25}, {1, 8, 12},   {3, 8, 38},     {5, 8, 62},  {5, 0, 0},
      {0, 0, 0},     {8, 8, 100},  {3, 1, 44},     {-1, 100, 255},
      {1, 3, 33},    {2, 3, 67},   {inf, 1, 0},    {1, nan, 0}, {1e300, 1e-300, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Percent(c.part, c.whole), c.expected) << c.part << " of " << c.whole;
  }
}

}  // namespace
}  // namespace trevalle
