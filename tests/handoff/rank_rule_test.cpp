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
    bool service;
    bool outranks;
  };
  const Case cases[] = {
      {"limited, as most programs run", {false, kMedium}, true, {true, kHigh}, false, false},
      {"no linked token, as a standard user or with the prompt off", {false, kMedium}, false, {}, false, false},
      {"administrator with the prompt off", {true, kHigh}, false, {}, false, false},
      {"elevated (prompted, or run as administrator)", {true, kHigh}, true, {false, kMedium}, false, true},
      {"elevated, Administrators left out of the limited half", {true, kHigh}, true, {false, kHigh}, false, true},
      {"higher integrity only", {false, kHigh}, true, {false, kMedium}, false, true},
      // Two halves alike (as Wine's are): no more rights than the user.
      {"both halves alike", {true, kHigh}, true, {true, kHigh}, false, false},
      {"a service account", {true, kSystem}, false, {}, true, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutranksHandOffWriter(c.own, c.linked ? &c.user : nullptr, c.service), c.outranks) << c.name;
}

}  // namespace
}  // namespace trevalle::hand_off
