#pragma once
// Worker thread priorities and the system thread priority each stands for.
#include <array>

namespace trevalle {

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// THREAD_PRIORITY_IDLE ... THREAD_PRIORITY_TIME_CRITICAL, in the order above.
inline constexpr std::array<int, 7> kThreadPriorityValues = {-15, -2, -1, 0, 1, 2, 15};

constexpr int OsThreadPriority(TThreadPriority priority) {
  return kThreadPriorityValues[static_cast<std::size_t>(priority)];
}

// The priority whose system value is `value`; tpNormal for a value outside
// the table.
constexpr TThreadPriority ThreadPriorityFromOs(int value) {
  for (std::size_t i = 0; i < kThreadPriorityValues.size(); ++i) {
    if (kThreadPriorityValues[i] == value) return static_cast<TThreadPriority>(i);
  }
  return TThreadPriority::tpNormal;
}

}  // namespace trevalle
