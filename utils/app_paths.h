#pragma once
// The program's executable and its folder, with the rule for a program
// started from the system's per-user virtual store.
#include <string>
#include <string_view>

namespace trevalle {

struct AppPaths {
  std::string exePath;
  std::string folder;  // up to and including the last backslash
};

// From the executable's full path. On Windows Vista and later a folder in
// the virtual store ("\appdata\local\virtualstore", any case) is replaced by
// `currentFolder`, where the program really runs, and the executable's path
// follows it.
AppPaths ResolveAppPaths(std::string_view exePath, std::string_view currentFolder, bool vistaOrLater);

}  // namespace trevalle
