#pragma once
// The file operations of a swap run, and its two kinds of path text: UTF-16
// for Windows, UTF-8 for the rules it shares with the engine. Every path is
// checked: an operation on a path that did not fit its buffer does nothing
// and reports failure.
#include <windows.h>

#include <cstddef>
#include <string_view>

#include "swaplet/fixed_string.h"
#include "swaplet/win/heap_text.h"
#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {

// Generous for paths the W functions accept without the long-path prefix.
inline constexpr std::size_t kPathCapacity = 1024;
using Path = FixedString<wchar_t, kPathCapacity>;
// The same paths as UTF-8: at most three bytes for each UTF-16 unit.
using Utf8Path = FixedString<char, 3 * kPathCapacity>;

inline Path Join(const Path& first, std::wstring_view second) {
  Path joined = first;
  joined.Append(second);
  return joined;
}

// The folder part of a path, up to and including its last backslash.
Path FolderOf(const Path& path);
// The text after the last backslash.
Path NameOf(const Path& path);

Utf8Path ToUtf8(std::wstring_view path);
Path FromUtf8(std::string_view path);
// Text in the system's ANSI code page as UTF-8, the way the engine reads
// the info file.
bool AnsiToUtf8(std::string_view ansi, HeapText& utf8);

// The system's temporary, Windows and system folders, ending in "\".
Path GetTempDir();
Path GetWindowsDir();
Path GetSystemDir();
// The folder of Swaplet's own file: the program's hand-off folder.
Path OwnFolder();

// The whole file behind an open handle; false when it cannot be read or is
// larger than `limit`.
bool ReadWholeFile(HANDLE file, HeapText& bytes, std::size_t limit);

bool Exists(const Path& path);
// The same path, without regard to case.
bool SamePath(std::wstring_view a, std::wstring_view b);
bool IsDirectory(const Path& path);
// Both names lead to one file (two hard links of it).
bool SameFile(const Path& a, const Path& b);
DWORD AttributesOf(const Path& path);  // INVALID_FILE_ATTRIBUTES when absent
bool SetAttributes(const Path& path, DWORD attributes);
bool RemoveFile(const Path& path);
// Deletes the file also when it is read-only; true when it is gone.
bool RemoveAnyFile(const Path& path);
// Removes the folder with everything in it, as far as it can; a reparse
// point inside is removed itself, never followed.
void DeleteFolderTree(const Path& folder);

// Moves across volumes too. Returns only once the move is on the disk
// (write-through), so a later step never reaches it before this one.
bool MoveDurably(const Path& from, const Path& to, bool replace);
// Renames the file behind `file` (opened with DELETE access) to `to`.
bool RenameByHandle(HANDLE file, const Path& to, bool replace);
// Deletes the file behind `file` (opened with DELETE access, and
// FILE_WRITE_ATTRIBUTES for one that may be read-only): exactly that file,
// whatever its name now leads to.
bool DeleteByHandle(HANDLE file);
// Makes `copy` (which must not exist) hold what `original` holds: a second
// name of the same file where the volume allows, otherwise a copy flushed
// to the disk. Replacing `original` afterwards leaves `copy` as it was.
bool KeepCopy(const Path& original, const Path& copy);
// Puts a new file with `size` bytes, flushed to the disk, in the place of
// whatever file was at `path`, in one step (staged beside it first).
bool WriteDurably(const Path& path, const void* bytes, DWORD size);
// Writes all of `bytes` to an open file and flushes it to the disk.
bool WriteAllDurably(HANDLE file, const void* bytes, std::size_t size);

}  // namespace trevalle::swaplet::win
