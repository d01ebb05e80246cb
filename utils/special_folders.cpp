#include "utils/special_folders.h"

namespace trevalle {

std::string EnsureTrailingBackslash(std::string path) {
  if (path.empty() || path.back() != '\\') path += '\\';
  return path;
}

std::string SpecialFolder(int index, const SystemFolders& folders) {
  switch (index) {
    case 1:
      return EnsureTrailingBackslash(folders.userShellFolder("Desktop"));
    case 2:
      return EnsureTrailingBackslash(folders.userShellFolder("Personal"));
    case 3:
      return EnsureTrailingBackslash(folders.userShellFolder("My Pictures"));
    case 4:
      return EnsureTrailingBackslash(folders.userShellFolder("AppData"));
    case 5:
      return EnsureTrailingBackslash(folders.windowsFolder().substr(0, 3) + "Program Files");
    case 6:
      return folders.windowsFolder();
    case 7:
      return folders.systemFolder();
    case 8:
      return folders.tempFolder();
    case 9:
      return EnsureTrailingBackslash(folders.windowsFolder() + "HELP");
    case 10:
      return EnsureTrailingBackslash(folders.windowsFolder() + "MEDIA");
    case 11:
      return EnsureTrailingBackslash(folders.windowsFolder() + "CURSORS");
    case 12:
      return EnsureTrailingBackslash(folders.tempFolder() + "Updater FONTS");
    case 13:
      return {};
    default:
      return folders.appFolder();
  }
}

}  // namespace trevalle
