#include "engine/win/verified_files.h"

#include <windows.h>

#include <algorithm>

#include "utils/win/folders.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

bool SamePath(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

}  // namespace

void VerifiedFiles::Add(const std::string& path) { paths_.push_back(FullPath(Widen(path))); }

bool VerifiedFiles::Contains(const std::wstring& path) const {
  const std::wstring full = FullPath(path);
  return std::ranges::any_of(paths_, [&](const std::wstring& known) { return SamePath(known, full); });
}

bool VerifiedFiles::Contains(const std::string& path) const { return Contains(Widen(path)); }

void VerifiedFiles::DeleteAll() {
  for (const std::wstring& path : paths_) DeleteFileW(path.c_str());
  paths_.clear();
}

}  // namespace trevalle::win
