#include "engine/win/temp_files.h"

#include <windows.h>

#include "engine/pending_name.h"
#include "utils/win/system_error.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

void DeleteMatching(const std::wstring& folder, std::string_view suffix, const VerifiedFiles& keep,
                    std::optional<std::string>& left) {
  WIN32_FIND_DATAW found{};
  const FindHandle search(FindFirstFileW((folder + L"*" + Widen(suffix)).c_str(), &found));
  if (!search) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring path = folder + found.cFileName;
    if (keep.Contains(path)) continue;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND && !left) {
      left = Narrow(path) + ": " + Narrow(SystemErrorText());
    }
  } while (FindNextFileW(search.get(), &found));
}

}  // namespace

std::optional<std::string> DeletePendingFilesExcept(const std::string& tempFolder, const VerifiedFiles& keep) {
  const std::wstring folder = Widen(tempFolder);
  std::optional<std::string> left;
  DeleteMatching(folder, kPendingExecutableSuffix, keep, left);
  DeleteMatching(folder, kPendingSuffix, keep, left);
  return left;
}

void DeleteTempFiles(const std::string& tempFolder, const std::string& swapletFileName) {
  DeleteFileW(Widen(swapletFileName).c_str());
  DeletePendingFilesExcept(tempFolder, {});
}

}  // namespace trevalle::win
