#pragma once
#include "swaplet/win/file_system.h"

namespace trevalle::swaplet::win {

// Waits for the program that started Swaplet to end: for its process
// (`processId`, 0 when unknown) and then until `path` can be opened for
// writing. At the lowest thread priority, keeping the message queue empty
// meanwhile; each wait is bounded (see swaplet/wait_policy.h).
void WaitForProgram(unsigned long processId, const Path& path);

// Waits for a process this program started, within the same bound.
void WaitForProcess(HANDLE process);

}  // namespace trevalle::swaplet::win
