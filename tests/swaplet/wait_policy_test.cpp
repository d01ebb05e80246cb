#include "swaplet/wait_policy.h"

#include <gtest/gtest.h>

namespace trevalle::swaplet {
namespace {

TEST(WaitPolicy, WaitsOnlyForAFileInUseAndOnlyUpToTheLimit) {
  EXPECT_TRUE(KeepWaiting(OpenFailure::kInUse, 0));
  EXPECT_TRUE(KeepWaiting(OpenFailure::kInUse, kInUseLimitMilliseconds - 1));
  EXPECT_FALSE(KeepWaiting(OpenFailure::kInUse, kInUseLimitMilliseconds));
  EXPECT_FALSE(KeepWaiting(OpenFailure::kOther, 0));
  EXPECT_GE(kInUseLimitMilliseconds, 10u * 60 * 1000) << "generous: a setup program may take a while";
}

}  // namespace
}  // namespace trevalle::swaplet
