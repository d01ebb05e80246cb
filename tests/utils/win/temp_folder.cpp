/*
 * Gives a test a private directory and raw access to the files in it. The constructor creates the
 * directory and keeps its path as UTF-8; Write and Read widen paths again for the wide Windows
 * calls, and the destructor deletes the tree.
 */
#include "tests/utils/win/temp_folder.h"

#include <stdexcept>

#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// The folder must end with a backslash, because the pattern and the entry names are appended
// directly. Failed deletions are ignored, so a file still held open leaves its folder behind.
void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  FindHandle find(FindFirstFileW((folder + L"*").c_str(), &found));
  if (find) {
    do {
      const std::wstring name = found.cFileName;
      // Following these two entries would recurse into the folder itself or its parent. The
      // continue still evaluates the loop condition, so the search moves on.
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + name;
      // DeleteFileW refuses a read-only file, so the attribute is cleared first.
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path + L"\\");
      } else {
        DeleteFileW(path.c_str());
      }
    } while (FindNextFileW(find.get(), &found));
  }
  // An open search handle can keep the directory from being removed.
  find.reset();
  RemoveDirectoryW(folder.c_str());
}

}  // namespace

TempFolder::TempFolder() {
  wchar_t temp[MAX_PATH + 1];
  GetTempPathW(MAX_PATH + 1, temp);
  static unsigned counter = 0;
  for (;;) {
    const std::wstring candidate = std::wstring(temp) + L"trevalle-test-" +
                                   std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(++counter) + L"\\";
    if (CreateDirectoryW(candidate.c_str(), nullptr)) {
      path_ = Narrow(candidate);
      return;
    }
    // A name left over from an earlier process with the same ID only moves on to the next counter
    // value; retrying after other errors could loop forever.
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a test folder");
  }
}

TempFolder::~TempFolder() { RemoveTree(Widen(path_)); }

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = path_ + std::string(name);
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    throw std::runtime_error("cannot write a test file");
  }
  return path;
}

std::string TempFolder::Read(const std::string& path) {
  FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return "<missing>";
  std::string content;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) content.append(buffer, got);
  return content;
}

}  // namespace trevalle::win
