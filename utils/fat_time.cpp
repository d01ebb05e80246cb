#include "utils/fat_time.h"

#include "utils/date_time.h"

namespace trevalle {

std::optional<FatDateTime> ToFatDateTime(double dateTime) {
  const auto t = DecodeDateTime(dateTime);
  if (!t || t->year < 1980 || t->year > 2107) return std::nullopt;
  FatDateTime fat;
  fat.date = static_cast<std::uint16_t>(((t->year - 1980) << 9) | (t->month << 5) | t->day);
  fat.time = static_cast<std::uint16_t>((t->hour << 11) | (t->minute << 5) | (t->second / 2));
  return fat;
}

}  // namespace trevalle
