#pragma once
#include <string>

namespace trevalle::win {

// Writes the copy of Swaplet that the program carries (its resource KXUPG of
// type KXUPG) to `path`, replacing an existing file, as a temporary file.
// When the file cannot be created nothing is written; a missing resource
// leaves the file empty. Failures are not reported: starting Swaplet then
// simply fails.
void WriteSwapletFile(const std::string& path);

}  // namespace trevalle::win
