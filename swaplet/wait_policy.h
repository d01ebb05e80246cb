#pragma once
// When Swaplet stops waiting for the program. It waits for the program's
// own process to end when the command line names it; then, and in the
// earlier form of the command line instead, until the program's file can be
// opened for writing. A file that is in use (a sharing violation, or access
// denied while a process still holds it) is waited for; a missing file, a
// folder or a read-only file can never become writable by waiting, so that
// wait ends at once. Every wait has a limit, so a hung program cannot keep
// Swaplet waiting for ever: the swap then fails on the file in use and is
// undone.
#include <cstdint>

namespace trevalle::swaplet {

inline constexpr std::uint32_t kWaitPollMilliseconds = 1;
// For the program's process, and for its file when the process is unknown.
inline constexpr std::uint64_t kInUseLimitMilliseconds = 30ull * 60 * 1000;
// For its file once its process has ended: the system lets go of it soon.
inline constexpr std::uint64_t kAfterExitLimitMilliseconds = 10ull * 1000;

enum class OpenFailure { kInUse, kOther };

constexpr bool KeepWaiting(OpenFailure failure, std::uint64_t elapsedMilliseconds, std::uint64_t limitMilliseconds) {
  return failure == OpenFailure::kInUse && elapsedMilliseconds < limitMilliseconds;
}

}  // namespace trevalle::swaplet
