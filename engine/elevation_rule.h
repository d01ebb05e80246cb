#pragma once
// When Swaplet has to be started through the elevation prompt: it writes into
// the program's folder, which a limited token cannot.
namespace trevalle {

// Token elevation types as the system reports them; 0 when it cannot say.
enum class TokenElevation : int { unknown = 0, standard = 1, full = 2, limited = 3 };

struct ElevationFacts {
  bool vistaOrLater;   // Windows major version 6 or higher
  bool userIsAdmin;    // the effective token counts as an administrator's
  TokenElevation elevation;
};

// True on an elevation-prompt system for a user who is not an administrator
// now and whose token is limited (or of an unknown kind).
constexpr bool NeedsElevation(const ElevationFacts& facts) {
  return facts.vistaOrLater && !facts.userIsAdmin && facts.elevation != TokenElevation::standard &&
         facts.elevation != TokenElevation::full;
}

}  // namespace trevalle
