#include "utils/win/time_zone.h"

#include <windows.h>

namespace trevalle::win {

int TimeZoneBias() {
  TIME_ZONE_INFORMATION zone{};
  switch (GetTimeZoneInformation(&zone)) {
    case TIME_ZONE_ID_INVALID:
      return 0;
    case TIME_ZONE_ID_DAYLIGHT:
      return static_cast<int>(zone.Bias + zone.DaylightBias);
    default:
      return static_cast<int>(zone.Bias + zone.StandardBias);
  }
}

}  // namespace trevalle::win
