#pragma once
#include "swaplet/win/file_system.h"

namespace trevalle::swaplet::win {

// Returns once the file at `path` can be opened for writing, that is once
// the process started from it has ended; at the lowest thread priority,
// polling every millisecond and keeping the message queue empty meanwhile.
// Gives up at once when waiting cannot help (see swaplet/wait_policy.h).
void WaitUntilWritable(const Path& path);

}  // namespace trevalle::swaplet::win
