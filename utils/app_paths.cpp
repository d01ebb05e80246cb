#include "utils/app_paths.h"

#include "utils/special_folders.h"
#include "utils/ascii_text.h"

namespace trevalle {

AppPaths ResolveAppPaths(std::string_view exePath, std::string_view currentFolder, bool vistaOrLater) {
  const std::size_t slash = exePath.rfind('\\');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  AppPaths paths{std::string(exePath), std::string(exePath.substr(0, nameStart))};
  if (vistaOrLater && AsciiLower(paths.folder).find("\\appdata\\local\\virtualstore") != std::string::npos) {
    paths.folder = EnsureTrailingBackslash(std::string(currentFolder));
    paths.exePath = paths.folder + std::string(exePath.substr(nameStart));
  }
  return paths;
}

}  // namespace trevalle
