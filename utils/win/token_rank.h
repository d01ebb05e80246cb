#pragma once
// Whether this process has more rights than whoever else could write its
// user's hand-off folder (handoff/rank_rule.h), by its own token: so it is
// whether the elevation prompt started it or it inherited the rights of a
// program run as administrator or as a service. Without the C run time
// (Swaplet uses it too).
namespace trevalle::win {

bool OutranksHandOffWriter();

}  // namespace trevalle::win
