#include "swaplet/win/file_system.h"

#include <cstddef>
#include <cstring>

#include "handoff/names.h"
#include "swaplet/win/fault_seam.h"

namespace trevalle::swaplet::win {
namespace {

// The buffer size the hand-off has always used for the system's folders.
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

Path FolderOf(const Path& path) {
  Path folder = path;
  folder.Truncate(hand_off::FolderLength(path.view()));
  return folder;
}

Path NameOf(const Path& path) {
  Path name;
  name.Append(path.view().substr(hand_off::FolderLength(path.view())));
  if (!path.ok()) name.Append(path);  // carries the overflow over
  return name;
}

Utf8Path ToUtf8(std::wstring_view path) {
  Utf8Path utf8;
  if (path.empty()) return utf8;
  const int written = WideCharToMultiByte(CP_UTF8, 0, path.data(), static_cast<int>(path.size()), utf8.Buffer(),
                                          static_cast<int>(utf8.capacity()), nullptr, nullptr);
  if (written <= 0) {
    utf8.MarkInvalid();
    return utf8;
  }
  utf8.Resize(static_cast<std::size_t>(written));
  return utf8;
}

Path FromUtf8(std::string_view path) {
  Path wide;
  if (path.empty()) return wide;
  const int written = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), static_cast<int>(path.size()),
                                          wide.Buffer(), static_cast<int>(wide.capacity()));
  if (written <= 0) {
    wide.MarkInvalid();
    return wide;
  }
  wide.Resize(static_cast<std::size_t>(written));
  return wide;
}

bool AnsiToUtf8(std::string_view ansi, HeapText& utf8) {
  if (ansi.empty()) return true;
  const int length = static_cast<int>(ansi.size());
  const int wideCount = MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, nullptr, 0);
  if (wideCount <= 0) return false;
  HeapBlock wide = AllocateHeapBlock(static_cast<std::size_t>(wideCount) * sizeof(wchar_t));
  if (!wide) return false;
  auto* units = static_cast<wchar_t*>(wide.get());
  MultiByteToWideChar(CP_ACP, 0, ansi.data(), length, units, wideCount);
  const int count = WideCharToMultiByte(CP_UTF8, 0, units, wideCount, nullptr, 0, nullptr, nullptr);
  char* out = count > 0 ? utf8.Reserve(static_cast<std::size_t>(count)) : nullptr;
  if (!out) return false;
  WideCharToMultiByte(CP_UTF8, 0, units, wideCount, out, count, nullptr, nullptr);
  utf8.Grow(static_cast<std::size_t>(count));
  return true;
}

Path GetTempDir() {
  return FolderFromApi([](wchar_t* buffer) { return GetTempPathW(kFolderBuffer, buffer); });
}

Path GetWindowsDir() {
  return FolderFromApi([](wchar_t* buffer) { return static_cast<DWORD>(GetWindowsDirectoryW(buffer, kFolderBuffer)); });
}

Path GetSystemDir() {
  return FolderFromApi([](wchar_t* buffer) { return static_cast<DWORD>(GetSystemDirectoryW(buffer, kFolderBuffer)); });
}

Path OwnFolder() {
  Path own;
  const DWORD length = GetModuleFileNameW(nullptr, own.Buffer(), static_cast<DWORD>(own.capacity() + 1));
  if (length == 0 || length > own.capacity()) return Path();
  own.Resize(length);
  return FolderOf(own);
}

bool ReadWholeFile(HANDLE file, HeapText& bytes, std::size_t limit) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<unsigned long long>(size.QuadPart) > limit)
    return false;
  const auto wanted = static_cast<std::size_t>(size.QuadPart);
  char* out = bytes.Reserve(wanted);
  if (!out && wanted > 0) return false;
  std::size_t done = 0;
  while (done < wanted) {
    DWORD read = 0;
    const DWORD piece = wanted - done > 0x100000 ? 0x100000 : static_cast<DWORD>(wanted - done);
    if (!ReadFile(file, out + done, piece, &read, nullptr) || read == 0) return false;
    done += read;
  }
  bytes.Grow(done);
  return true;
}

bool Exists(const Path& path) { return path.ok() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SamePath(std::wstring_view a, std::wstring_view b) {
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}

bool IsDirectory(const Path& path) {
  if (!path.ok()) return false;
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool SameFile(const Path& a, const Path& b) {
  BY_HANDLE_FILE_INFORMATION info[2];
  const Path* paths[] = {&a, &b};
  for (int i = 0; i < 2; ++i) {
    const trevalle::win::FileHandle file(paths[i]->ok() ? CreateFileW(paths[i]->c_str(), FILE_READ_ATTRIBUTES,
                                                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT,
                                                                      nullptr)
                                                        : INVALID_HANDLE_VALUE);
    if (!file || !GetFileInformationByHandle(file.get(), &info[i])) return false;
  }
  return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
         info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

DWORD AttributesOf(const Path& path) { return path.ok() ? GetFileAttributesW(path.c_str()) : INVALID_FILE_ATTRIBUTES; }

bool SetAttributes(const Path& path, DWORD attributes) {
  return path.ok() && SetFileAttributesW(path.c_str(), attributes);
}

bool RemoveFile(const Path& path) { return path.ok() && DeleteFileW(path.c_str()); }

bool RemoveAnyFile(const Path& path) {
  const DWORD attributes = AttributesOf(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
  if (attributes & FILE_ATTRIBUTE_READONLY) SetAttributes(path, FILE_ATTRIBUTE_NORMAL);
  return RemoveFile(path);
}

void DeleteFolderTree(const Path& folder) {
  if (!folder.ok() || folder.empty()) return;
  const Path root = WithTrailingBackslash(folder);
  WIN32_FIND_DATAW entry;
  trevalle::win::FindHandle find(FindFirstFileW(Join(root, L"*.*").c_str(), &entry));
  if (find) {
    do {
      const Path child = Join(root, entry.cFileName);
      if (IsDotEntry(entry.cFileName)) continue;
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || ReportedAsReparsePoint(child.view())) {
        // A junction or a link goes itself; what it leads to stays.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryW(child.c_str());
        } else {
          RemoveAnyFile(child);
        }
      } else if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        DeleteFolderTree(child);
      } else {
        RemoveAnyFile(child);
      }
    } while (FindNextFileW(find.get(), &entry));
  }
  find.reset();
  if (root.ok()) RemoveDirectoryW(root.c_str());
}

bool MoveDurably(const Path& from, const Path& to, bool replace) {
  const DWORD flags = MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
  return from.ok() && to.ok() && MoveFileExW(from.c_str(), to.c_str(), flags);
}

bool RenameByHandle(HANDLE file, const Path& to, bool replace) {
  if (!to.ok()) return false;
  // FILE_RENAME_INFO with the new name in place of its one-character array:
  // built as bytes, since the name runs past the array the type declares.
  constexpr std::size_t kNameAt = offsetof(FILE_RENAME_INFO, FileName);
  alignas(FILE_RENAME_INFO) unsigned char buffer[kNameAt + kPathCapacity * sizeof(wchar_t)] = {};
  FILE_RENAME_INFO header{};
  header.ReplaceIfExists = replace ? TRUE : FALSE;
  header.FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
  memcpy(buffer, &header, kNameAt);
  memcpy(buffer + kNameAt, to.c_str(), to.size() * sizeof(wchar_t));
  return SetFileInformationByHandle(file, FileRenameInfo, buffer, static_cast<DWORD>(kNameAt + header.FileNameLength)) &&
         FlushFileBuffers(file);
}

bool DeleteByHandle(HANDLE file) {
  // A read-only file is not deleted until it is read-only no more.
  FILE_BASIC_INFO basic{};
  if (GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic) &&
      (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
    FILE_BASIC_INFO writable{};
    writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    SetFileInformationByHandle(file, FileBasicInfo, &writable, sizeof writable);
  }
  FILE_DISPOSITION_INFO disposition{TRUE};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

bool KeepCopy(const Path& original, const Path& copy) {
  if (!original.ok() || !copy.ok()) return false;
  if (CreateHardLinkW(copy.c_str(), original.c_str(), nullptr)) return true;
  if (!CopyFileW(original.c_str(), copy.c_str(), TRUE)) return false;
  trevalle::win::FileHandle file(CreateFileW(copy.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL, nullptr));
  return file && FlushFileBuffers(file.get());
}

bool WriteAllDurably(HANDLE file, const void* bytes, std::size_t size) {
  const auto* data = static_cast<const char*>(bytes);
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = size > 0x100000 ? 0x100000 : static_cast<DWORD>(size);
    if (!WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return FlushFileBuffers(file) != FALSE;
}

bool WriteDurably(const Path& path, const void* bytes, DWORD size) {
  Path staged = path;
  hand_off::AppendAscii<wchar_t>(staged, hand_off::kStagedSuffix);
  if (!path.ok() || !staged.ok()) return false;
  // The bytes go into a file of our own (whatever had the staged name goes
  // first, through its own handle: a hard link to another file loses only
  // this name), which then takes the place of the old one in one step: at
  // any moment the old or the new file is there, and a hard link or a link
  // planted at `path` is replaced, never written through.
  {
    trevalle::win::FileHandle old(CreateFileW(staged.c_str(), DELETE | FILE_WRITE_ATTRIBUTES,
                                              FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (old) DeleteByHandle(old.get());
  }
  trevalle::win::FileHandle file(CreateFileW(staged.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr));
  if (!file) return false;
  {
    // A read-only record would refuse its replacement.
    trevalle::win::FileHandle current(CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_BASIC_INFO basic{};
    if (current && GetFileInformationByHandleEx(current.get(), FileBasicInfo, &basic, sizeof basic) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY)) {
      basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      SetFileInformationByHandle(current.get(), FileBasicInfo, &basic, sizeof basic);
    }
  }
  if (WriteAllDurably(file.get(), bytes, size) && RenameByHandle(file.get(), path, true)) return true;
  DeleteByHandle(file.get());
  return false;
}

}  // namespace trevalle::swaplet::win
