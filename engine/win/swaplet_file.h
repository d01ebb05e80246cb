#pragma once
#include <optional>
#include <string>

namespace trevalle::win {

// Writes the copy of Swaplet that the program carries (its resource KXUPG of
// type KXUPG) to `path`, replacing an existing file, as a temporary file.
// The path and the system's reason when the file cannot be written whole.
std::optional<std::wstring> WriteSwapletFile(const std::string& path);

}  // namespace trevalle::win
