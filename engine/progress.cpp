#include "engine/progress.h"

#include "utils/percent.h"

namespace trevalle {

std::uint8_t TotalPercentsDone(std::uint8_t percentsDone, int currentIndex, int fileCount) {
  // Progress is only reported while a file of a non-empty list is fetched.
  if (fileCount <= 0) return percentsDone;
  const int sum = percentsDone / fileCount + Percent(currentIndex, fileCount);
  return static_cast<std::uint8_t>(sum & 0xFF);
}

TimeLeft SplitTimeLeft(std::int32_t seconds) {
  const std::int32_t minutesTotal = seconds / 60;
  return {minutesTotal / 60, minutesTotal % 60, seconds % 60};
}

}  // namespace trevalle
