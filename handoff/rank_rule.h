#pragma once
// Whether a swap has more rights than whoever could have written its
// hand-off. The hand-off folder lies in the temporary folder of the user the
// program runs as, which every program of that user can write, elevated or
// not; SYSTEM's (the Windows temporary folder) every user can add to. A swap
// that outranks them trusts nothing of the hand-off it has not checked
// itself (swaplet/win/trust_anchor.h), whether the elevation prompt started
// it or it inherited the rights of a program that ran as administrator or
// as a service; an engine that outranks them makes the hand-off folder its
// own before it writes there.
namespace trevalle::hand_off {

// What counts of a token for the rank.
struct TokenRank {
  bool administrators = false;  // the Administrators group enabled
  unsigned long integrity = 0;  // the mandatory integrity level's RID
};

// `own`: the token of the process asking. `user`: the limited token linked
// to it (that of the same user's unelevated programs), null when it has
// none. Without one, a token with the Administrators group enabled (SYSTEM,
// an administrator's logon as a service or a task, or with the prompt
// turned off) may share its temporary folder with programs of less: the
// same account's unelevated ones in another session, or, for SYSTEM on
// older systems, every user's.
constexpr bool OutranksHandOffWriter(const TokenRank& own, const TokenRank* user) {
  if (!user) return own.administrators;
  return (own.administrators && !user->administrators) || own.integrity > user->integrity;
}

}  // namespace trevalle::hand_off
