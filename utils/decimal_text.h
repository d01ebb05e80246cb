#pragma once
// A floating-point number in fixed notation, exactly as printf's "%.*f"
// writes it (the exact binary value rounded half to even), without the
// printf machinery (some 38 KB of a statically linked program).
#include <string>

namespace trevalle {

// `value` with `precision` digits after the full stop (none and no full
// stop for 0); "inf", "-inf" and "nan" for the values that have no digits.
std::string FixedDecimalText(double value, int precision);

}  // namespace trevalle
