#include "swaplet/win/path_guard.h"

#include <utility>

#include "handoff/names.h"
#include "handoff/path_rules.h"
#include "swaplet/win/fault_seam.h"

namespace trevalle::swaplet::win {
namespace {

using trevalle::win::FileHandle;

// A junction, a symbolic link or a mount point: a reparse point that names
// another place. Others (a file compressed by the system, a cloud file's
// placeholder, a deduplicated file) are what they are, where they are.
bool LeadsElsewhere(HANDLE handle, const Path& step) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) return true;
  return ((tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 && IsReparseTagNameSurrogate(tag.ReparseTag)) ||
         ReportedAsReparsePoint(step.view());
}

bool IsFolder(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO tag{};
  return GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
         (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Reading a folder's entries is what makes the system keep others from
// deleting or renaming it while the handle is open (no delete sharing).
FileHandle OpenStep(const Path& step) {
  return FileHandle(CreateFileW(step.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool Refuse(Reason& reason, const Path& path, const char* why) {
  DescribeRefusal(reason, L"Refused", path.view(), why);
  return false;
}

// Where the first folder after the root starts: "C:\" or "\\server\share\".
std::size_t RootLength(std::wstring_view path) {
  if (path.size() >= 3 && path[1] == L':') return 3;
  std::size_t slashes = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
    if (path[i] == L'\\' && ++slashes == 4) return i + 1;
  return path.size();
}

}  // namespace

bool PathGuard::Hold(const Path& path, Folders folders, Reason& reason) {
  Release();
  if (!path.ok()) return Refuse(reason, path, "the path is too long");
  if (const hand_off::PathRefusal refusal = hand_off::RefusalOf(path.view()); refusal != hand_off::PathRefusal::kNone)
    return Refuse(reason, path, hand_off::RefusalText(refusal));
  const std::size_t fileStart = hand_off::FolderLength(path.view());
  for (std::size_t end = RootLength(path.view());;) {
    if (count_ == kMaxDepth) return Refuse(reason, path, "the path is too deep");
    Path step = path;
    step.Truncate(end);
    FileHandle handle = OpenStep(step);
    if (!handle && folders == Folders::kCreate && GetLastError() == ERROR_FILE_NOT_FOUND) {
      CreateDirectoryW(step.c_str(), nullptr);
      handle = OpenStep(step);
    }
    if (!handle) {
      DescribeFailure(reason, L"Could not open the folder", step, GetLastError());
      return false;
    }
    if (LeadsElsewhere(handle.get(), step)) return Refuse(reason, step, "a junction or a link lies on the way");
    if (!IsFolder(handle.get())) return Refuse(reason, step, "a file lies where a folder should be");
    steps_[count_++] = std::move(handle);
    if (end >= fileStart) break;
    while (end < fileStart && path[end] != L'\\') ++end;
    ++end;
  }
  // The file itself, as it is now: a link in its place would be replaced,
  // never followed, but it is not ours to take either.
  FileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (file && LeadsElsewhere(file.get(), path)) return Refuse(reason, path, "the file is a junction or a link");
  if (!file && ReportedAsReparsePoint(path.view())) return Refuse(reason, path, "the file is a junction or a link");
  return true;
}

void PathGuard::Release() {
  while (count_ > 0) steps_[--count_].reset();
}

FileHandle OpenCheckedFile(const Path& path, bool deletable, Reason& reason) {
  PathGuard guard;
  if (!guard.Hold(path, PathGuard::Folders::kMustExist, reason)) return {};
  FileHandle file(CreateFileW(path.c_str(), GENERIC_READ | (deletable ? DELETE | FILE_WRITE_ATTRIBUTES : 0), FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) {
    DescribeFailure(reason, L"Could not open", path, GetLastError());
    return {};
  }
  if (LeadsElsewhere(file.get(), path) || IsFolder(file.get())) {
    Refuse(reason, path, "it is no plain file");
    return {};
  }
  return file;
}

}  // namespace trevalle::swaplet::win
