#include "swaplet/wait_policy.h"

#include <gtest/gtest.h>

namespace trevalle::swaplet {
namespace {

TEST(WaitPolicy, WaitsOnlyForAFileInUseAndOnlyUpToTheLimit) {
  for (std::uint64_t limit : {kInUseLimitMilliseconds, kAfterExitLimitMilliseconds}) {
    EXPECT_TRUE(KeepWaiting(OpenFailure::kInUse, 0, limit));
    EXPECT_TRUE(KeepWaiting(OpenFailure::kInUse, limit - 1, limit));
    EXPECT_FALSE(KeepWaiting(OpenFailure::kInUse, limit, limit));
    EXPECT_FALSE(KeepWaiting(OpenFailure::kOther, 0, limit));
  }
  EXPECT_GE(kInUseLimitMilliseconds, 10u * 60 * 1000) << "generous: a setup program may take a while";
}

}  // namespace
}  // namespace trevalle::swaplet
