#pragma once
// When Swaplet stops waiting for a file to become writable. Waiting only
// makes sense while the file exists and another process has it open (the
// program or setup program that is still running): that ends when the
// process ends. A missing file, a folder, a read-only file or a file we may
// not write can never become writable by waiting, so the wait ends at once.
// A file that stays in use is given up after a generous limit, so a hung
// program cannot keep Swaplet polling for ever.
#include <cstdint>

namespace trevalle::swaplet {

// Polling interval and the limit for a file that stays in use.
inline constexpr std::uint32_t kWaitPollMilliseconds = 1;
inline constexpr std::uint64_t kInUseLimitMilliseconds = 30ull * 60 * 1000;

enum class OpenFailure { kInUse, kOther };

constexpr bool KeepWaiting(OpenFailure failure, std::uint64_t elapsedMilliseconds) {
  return failure == OpenFailure::kInUse && elapsedMilliseconds < kInUseLimitMilliseconds;
}

}  // namespace trevalle::swaplet
