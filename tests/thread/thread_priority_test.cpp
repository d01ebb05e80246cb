#include "thread/thread_priority.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(ThreadPriority, EveryPriorityRoundTripsThroughItsSystemValue) {
  const struct {
    TThreadPriority priority;
    int value;
  } table[] = {{TThreadPriority::tpIdle, -15},  {TThreadPriority::tpLowest, -2},
               {TThreadPriority::tpLower, -1},  {TThreadPriority::tpNormal, 0},
               {TThreadPriority::tpHigher, 1},  {TThreadPriority::tpHighest, 2},
               {TThreadPriority::tpTimeCritical, 15}};
  for (const auto& row : table) {
    EXPECT_EQ(OsThreadPriority(row.priority), row.value);
    EXPECT_EQ(ThreadPriorityFromOs(row.value), row.priority);
  }
}

TEST(ThreadPriority, ValuesOutsideTheTableReadAsNormal) {
  for (int value : {3, -3, 14, -14, 31}) {
    EXPECT_EQ(ThreadPriorityFromOs(value), TThreadPriority::tpNormal) << value;
  }
}

}  // namespace
}  // namespace trevalle
