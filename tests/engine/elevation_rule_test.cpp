#include "engine/elevation_rule.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(NeedsElevation, OnlyANonAdministratorWithALimitedOrUnknownTokenOnAPromptSystem) {
  using enum TokenElevation;
  struct Case {
    ElevationFacts facts;
    bool prompt;
  } cases[] = {
      {{true, false, limited}, true},
      {{true, false, unknown}, true},
      {{true, false, standard}, false},  // no prompt regime (prompt switched off)
      {{true, false, full}, false},
      {{true, true, limited}, false},    // an administrator starts it directly
      {{false, false, limited}, false},  // before the prompt existed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NeedsElevation(c.facts), c.prompt)
        << c.facts.vistaOrLater << c.facts.userIsAdmin << static_cast<int>(c.facts.elevation);
  }
}

}  // namespace
}  // namespace trevalle
