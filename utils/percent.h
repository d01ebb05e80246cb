#pragma once
// The percentage shown by progress displays.
#include <cstdint>

namespace trevalle {

// part * 100 / whole rounded to the nearest integer (a half to the even
// neighbour), of which the low eight bits are the result. 0 when whole is 0
// or the arithmetic fails (not a number, out of range).
std::uint8_t Percent(double part, double whole);

}  // namespace trevalle
