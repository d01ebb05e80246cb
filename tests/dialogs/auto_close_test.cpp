#include "dialogs/auto_close.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

int TicksUntilClosed(int delayMs) {
  AutoCloseCountdown countdown(delayMs);
  int ticks = 1;
  while (!countdown.Tick()) ++ticks;
  return ticks;
}

TEST(AutoCloseCountdown, ClosesOnTheTickThatReachesTheDelay) {
  EXPECT_EQ(TicksUntilClosed(5000), 10);
  EXPECT_EQ(TicksUntilClosed(1200), 3);
  EXPECT_EQ(TicksUntilClosed(1500), 3);
  EXPECT_EQ(TicksUntilClosed(500), 1);
  EXPECT_EQ(TicksUntilClosed(0), 1);
  EXPECT_EQ(TicksUntilClosed(-100), 1);
}

}  // namespace
}  // namespace trevalle
