#pragma once
// Where the tests reach into a swap: every step that changes the disk asks
// StepFails() first. Swaplet as shipped never fails a step here; the test
// build (SwapletFaults.exe) reads TREVALLE_SWAPLET_FAULT from its
// environment: "fail:N" makes the N-th step fail as if the file were in use,
// "stop:N" ends the process at once before it, as a crash or a power loss
// would; "no-journal" leaves the journal out (to measure what it costs).
#include <windows.h>

namespace trevalle::swaplet::win {

#if defined(TREVALLE_SWAPLET_FAULT_SEAM)
bool StepFails();
bool JournalLeftOut();
#else
constexpr bool StepFails() { return false; }
constexpr bool JournalLeftOut() { return false; }
#endif

}  // namespace trevalle::swaplet::win
