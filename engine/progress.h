#pragma once
// The figures the engine derives from one file's progress report: the share
// of the whole release and the time left as hours, minutes and seconds.
#include <cstdint>

namespace trevalle {

// The current file's share spread over all files: PercentsDone / count plus
// the rounded percentage of the files already done, kept to one byte.
std::uint8_t TotalPercentsDone(std::uint8_t percentsDone, int currentIndex, int fileCount);

struct TimeLeft {
  std::int32_t hours;
  std::int32_t minutes;
  std::int32_t seconds;
};

// Splits a number of seconds the way the wizard shows it ("%d:%.2d:%.2d").
TimeLeft SplitTimeLeft(std::int32_t seconds);

}  // namespace trevalle
