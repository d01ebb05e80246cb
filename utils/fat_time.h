#pragma once
// The two-second date and time form of the FAT file system, through which
// the engine's file times pass.
#include <cstdint>
#include <optional>

namespace trevalle {

struct FatDateTime {
  std::uint16_t date = 0;  // bits 15-9 year - 1980, 8-5 month, 4-0 day
  std::uint16_t time = 0;  // bits 15-11 hours, 10-5 minutes, 4-0 seconds / 2
};

// Seconds are rounded down to even; nothing for a date before 1980 or after
// 2107, which the form cannot hold.
std::optional<FatDateTime> ToFatDateTime(double dateTime);

}  // namespace trevalle
