#pragma once
// The administrator and token tests behind the choice between a direct and an
// elevated start of Swaplet.
#include "engine/elevation_rule.h"

namespace trevalle::win {

// Whether the calling thread's effective token is a member of the built-in
// Administrators group with that membership enabled.
bool IsUserAdmin();

// The elevation type of the process token.
TokenElevation GetElevationType();

ElevationFacts CurrentElevationFacts();

}  // namespace trevalle::win
