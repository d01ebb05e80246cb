#include "utils/percent.h"

#include <cmath>

namespace trevalle {

std::uint8_t Percent(double part, double whole) {
  if (whole == 0) return 0;
  const double ratio = part * 100 / whole;
  // Far beyond any percentage, and the 64-bit conversion below stays defined.
  if (!std::isfinite(ratio) || std::fabs(ratio) > 4.0e18) return 0;
  // std::nearbyint rounds halves to even in the default rounding mode.
  const auto rounded = static_cast<long long>(std::nearbyint(ratio));
  return static_cast<std::uint8_t>(static_cast<unsigned long long>(rounded) & 0xFFu);
}

}  // namespace trevalle
