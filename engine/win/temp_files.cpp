#include "engine/win/temp_files.h"

#include <windows.h>

#include <algorithm>

#include "engine/pending_name.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

void DeleteMatching(const std::wstring& folder, std::string_view suffix, const std::vector<std::wstring>& keep) {
  WIN32_FIND_DATAW found{};
  const FindHandle search(FindFirstFileW((folder + L"*" + Widen(suffix)).c_str(), &found));
  if (!search) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::wstring path = folder + found.cFileName;
    const auto kept = [&](const std::wstring& k) { return SamePath(k, path); };
    if (std::none_of(keep.begin(), keep.end(), kept)) DeleteFileW(path.c_str());
  } while (FindNextFileW(search.get(), &found));
}

}  // namespace

void DeletePendingFilesExcept(const std::string& tempFolder, const std::vector<std::string>& keep) {
  const std::wstring folder = Widen(tempFolder);
  std::vector<std::wstring> kept;
  for (const std::string& path : keep) kept.push_back(Widen(path));
  DeleteMatching(folder, kPendingExecutableSuffix, kept);
  DeleteMatching(folder, kPendingSuffix, kept);
}

void DeleteTempFiles(const std::string& tempFolder, const std::string& swapletFileName) {
  DeleteFileW(Widen(swapletFileName).c_str());
  DeletePendingFilesExcept(tempFolder, {});
}

}  // namespace trevalle::win
