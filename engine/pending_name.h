#pragma once
// A release file is downloaded under a pending name and only put in place by
// Swaplet once the program has ended: ".uTMP" files are renamed onto their
// final paths, ".ueTMP" executables are moved in from the temporary folder.
#include <string>
#include <string_view>

namespace trevalle {

inline constexpr std::string_view kPendingSuffix = ".uTMP";
inline constexpr std::string_view kPendingExecutableSuffix = ".ueTMP";

// The local path followed by ".ueTMP" when it ends in exactly "exe" (lower
// case, as Swaplet tests it), otherwise by ".uTMP".
std::string PendingFileName(std::string_view localPath);

// The local path of a pending name: the name without its suffix.
std::string_view WithoutPendingSuffix(std::string_view pendingName);

}  // namespace trevalle
