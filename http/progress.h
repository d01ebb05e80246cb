#pragma once
// The progress figures of a transfer: plain arithmetic on its counters, so
// rate and estimate are averages over the whole transfer.
#include <cstdint>

namespace trevalle {

struct TkxProgressFigures {
  std::uint8_t PercentsDone = 0;      // of the whole resource, resumed part counted as done
  std::uint32_t ElapsedTime = 0;      // whole seconds since the transfer began
  std::int32_t EstimatedTimeLeft = 0;  // whole seconds; this transfer's part only
  float TransferRate = -1;            // KiB per second; KiB so far in the first second
};

struct TkxProgressCounters {
  std::uint32_t TransferSize = 0;  // 0: unknown
  std::uint32_t BytesTransferred = 0;
  std::uint32_t ResumeFrom = 0;
  std::uint32_t StartTick = 0;
};

// `nowTick` is the system's millisecond tick count; the elapsed time stays
// right when it wraps around.
TkxProgressFigures ComputeProgress(const TkxProgressCounters& counters, std::uint32_t nowTick);

}  // namespace trevalle
