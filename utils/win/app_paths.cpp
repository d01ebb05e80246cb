#include "utils/win/app_paths.h"

#include <windows.h>

#include "utils/app_paths.h"
#include "utils/win/system_version.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::string CurrentFolder() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  std::wstring folder(size, L'\0');
  folder.resize(GetCurrentDirectoryW(size, folder.data()));
  return Narrow(folder);
}

const AppPaths& Paths() {
  static const AppPaths paths = ResolveAppPaths(ModuleExePath(), CurrentFolder(), IsVistaOrLater());
  return paths;
}

// Fixed at start-up, before anything can change the current folder that a
// program in the virtual store takes as its own.
[[maybe_unused]] const AppPaths& startPaths = Paths();

}  // namespace

std::string ModuleExePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return Narrow(path);
    }
    path.resize(path.size() * 2);
  }
}

const std::string& AppExePath() { return Paths().exePath; }
const std::string& AppFolder() { return Paths().folder; }
std::string AppExeFileName() { return AppExePath().substr(AppFolder().size()); }

}  // namespace trevalle::win
