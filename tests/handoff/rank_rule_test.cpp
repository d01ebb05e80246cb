#include "handoff/rank_rule.h"

#include <gtest/gtest.h>

namespace trevalle::hand_off {
namespace {

constexpr unsigned long kMedium = 0x2000, kHigh = 0x3000, kSystem = 0x4000;

TEST(RankRule, MoreRightsThanTheUsersUnelevatedProgramsOrAnyUser) {
  struct Case {
    const char* name;
    TokenRank own;
    bool linked;
    TokenRank user;
    bool outranks;
  };
  const Case cases[] = {
      {"limited, as most programs run", {false, kMedium}, true, {true, kHigh}, false},
      {"a standard user", {false, kMedium}, false, {}, false},
      {"a service account without administrators", {false, kSystem}, false, {}, false},
      {"elevated (prompted, or run as administrator)", {true, kHigh}, true, {false, kMedium}, true},
      {"elevated, Administrators left out of the limited half", {true, kHigh}, true, {false, kHigh}, true},
      {"higher integrity only", {false, kHigh}, true, {false, kMedium}, true},
      // Two halves alike (as Wine's are): no more rights than the user.
      {"both halves alike", {true, kHigh}, true, {true, kHigh}, false},
      {"SYSTEM, or an administrator's logon as a service", {true, kSystem}, false, {}, true},
      {"an administrator with the prompt off", {true, kHigh}, false, {}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutranksHandOffWriter(c.own, c.linked ? &c.user : nullptr), c.outranks) << c.name;
}

}  // namespace
}  // namespace trevalle::hand_off
