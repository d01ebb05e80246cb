#include "http/progress.h"

#include <cmath>
#include <limits>

#include "utils/percent.h"

namespace trevalle {
namespace {

// Rounds like Percent: to the nearest integer, a half to the even one;
// clamped to the 32-bit range.
std::int32_t RoundToInt32(double value) {
  const double rounded = std::nearbyint(value);
  if (!(rounded > std::numeric_limits<std::int32_t>::min())) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

}  // namespace

TkxProgressFigures ComputeProgress(const TkxProgressCounters& c, std::uint32_t nowTick) {
  TkxProgressFigures figures;
  const std::uint32_t done = c.BytesTransferred + c.ResumeFrom;
  const std::uint32_t whole = c.TransferSize + c.ResumeFrom;
  figures.PercentsDone = Percent(done, whole);
  figures.ElapsedTime = static_cast<std::uint32_t>(nowTick - c.StartTick) / 1000;
  const double elapsed = figures.ElapsedTime;
  const double ratio = c.BytesTransferred == 0 ? 0.0 : double(c.TransferSize) / c.BytesTransferred;
  figures.EstimatedTimeLeft =
      RoundToInt32(ratio * elapsed) - static_cast<std::int32_t>(figures.ElapsedTime);
  figures.TransferRate = static_cast<float>(c.BytesTransferred / 1024.0);
  if (figures.ElapsedTime != 0) figures.TransferRate = static_cast<float>(figures.TransferRate / elapsed);
  return figures;
}

}  // namespace trevalle
