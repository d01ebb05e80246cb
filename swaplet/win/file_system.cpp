#include "swaplet/win/file_system.h"

#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {
namespace {

// The buffer size the hand-off has always used for these two folders.
constexpr UINT kFolderBuffer = MAX_PATH;

Path WithTrailingBackslash(Path folder) {
  if (!folder.empty() && folder[folder.size() - 1] != L'\\') folder.Append(L"\\");
  return folder;
}

// Both calls return the length written, or the size needed when the
// buffer is too small, or 0 on failure.
template <typename Call>
Path FolderFromApi(Call call) {
  wchar_t buffer[kFolderBuffer + 1];
  DWORD written = call(buffer);
  Path folder;
  if (written > 0 && written < kFolderBuffer) folder.Append(buffer, written);
  return WithTrailingBackslash(folder);
}

bool IsDotEntry(const wchar_t* name) {
  return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

}  // namespace

Path GetTempDir() {
  return FolderFromApi([](wchar_t* buffer) { return GetTempPathW(kFolderBuffer, buffer); });
}

Path GetWindowsDir() {
  return FolderFromApi([](wchar_t* buffer) { return static_cast<DWORD>(GetWindowsDirectoryW(buffer, kFolderBuffer)); });
}

FileBytes ReadWholeFile(const Path& path) {
  FileBytes bytes;
  if (!path.ok()) return bytes;
  trevalle::win::FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 || size.QuadPart > MAXLONG) return bytes;
  const auto wanted = static_cast<DWORD>(size.QuadPart);
  HeapBlock data = AllocateHeapBlock(wanted);
  DWORD read = 0;
  if (!data || !ReadFile(file.get(), data.get(), wanted, &read, nullptr) || read != wanted) return bytes;
  bytes.data = std::move(data);
  bytes.size = read;
  return bytes;
}

bool Exists(const Path& path) { return path.ok() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SamePath(const Path& a, const Path& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool IsDirectory(const Path& path) {
  if (!path.ok()) return false;
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

void CreateFolderChain(const Path& path) {
  if (!path.ok()) return;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (path[i] != L'\\') continue;
    Path folder = path;
    folder.Truncate(i + 1);
    CreateDirectoryW(folder.c_str(), nullptr);
  }
}

void DeleteFolderTree(const Path& folder) {
  if (!folder.ok()) return;
  Path root = WithTrailingBackslash(folder);
  WIN32_FIND_DATAW entry;
  trevalle::win::FindHandle find(FindFirstFileW(Join(root, L"*.*").c_str(), &entry));
  if (find) {
    do {
      Path child = Join(root, entry.cFileName);
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        RemoveFile(child);
      } else if (!IsDotEntry(entry.cFileName)) {
        DeleteFolderTree(child);
      }
    } while (FindNextFileW(find.get(), &entry));
  }
  if (root.ok()) RemoveDirectoryW(root.c_str());
}

bool MoveDurably(const Path& from, const Path& to, bool replace) {
  const DWORD flags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return from.ok() && to.ok() && MoveFileExW(from.c_str(), to.c_str(), flags);
}

bool KeepCopy(const Path& original, const Path& copy) {
  if (!original.ok() || !copy.ok()) return false;
  if (CreateHardLinkW(copy.c_str(), original.c_str(), nullptr)) return true;
  if (!CopyFileW(original.c_str(), copy.c_str(), TRUE)) return false;
  trevalle::win::FileHandle file(CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && FlushFileBuffers(file.get());
}

namespace {

bool WriteAndFlush(const Path& path, DWORD disposition, const void* bytes, DWORD size) {
  if (!path.ok()) return false;
  trevalle::win::FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!file) return false;
  if (disposition == OPEN_EXISTING && SetFilePointer(file.get(), 0, nullptr, FILE_END) == INVALID_SET_FILE_POINTER)
    return false;
  DWORD written = 0;
  return WriteFile(file.get(), bytes, size, &written, nullptr) && written == size && FlushFileBuffers(file.get());
}

}  // namespace

bool WriteDurably(const Path& path, const void* bytes, DWORD size) {
  return WriteAndFlush(path, CREATE_ALWAYS, bytes, size);
}

bool AppendDurably(const Path& path, const void* bytes, DWORD size) {
  return WriteAndFlush(path, OPEN_EXISTING, bytes, size);
}

DWORD AttributesOf(const Path& path) { return path.ok() ? GetFileAttributesW(path.c_str()) : INVALID_FILE_ATTRIBUTES; }

bool SetAttributes(const Path& path, DWORD attributes) {
  return path.ok() && SetFileAttributesW(path.c_str(), attributes);
}

bool RemoveFile(const Path& path) { return path.ok() && DeleteFileW(path.c_str()); }

bool RemoveAnyFile(const Path& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  return RemoveFile(path);
}

}  // namespace trevalle::swaplet::win
