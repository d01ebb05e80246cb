#pragma once
// Whether this swap has more rights than whoever could have written its
// hand-off (swaplet/rank_rule.h), by Swaplet's own token: so it is whether
// the elevation prompt started it or it inherited the rights of a program
// run as administrator or as a service.
namespace trevalle::swaplet::win {

bool OutranksHandOffWriter();

}  // namespace trevalle::swaplet::win
