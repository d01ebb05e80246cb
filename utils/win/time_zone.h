#pragma once
// The system's current distance from universal time.
namespace trevalle::win {

// Minutes to add to local time to get universal time: the zone's bias plus
// its daylight bias while daylight time is in effect, otherwise plus its
// standard bias. 0 when the system cannot tell.
int TimeZoneBias();

}  // namespace trevalle::win
