#pragma once
// The file operations of a swap run. Every path is checked: an operation on
// a path that did not fit its buffer does nothing and reports failure.
#include <windows.h>

#include <cstddef>

#include "swaplet/swap_names.h"
#include "swaplet/win/heap_block.h"

namespace trevalle::swaplet::win {

using Path = PathText<wchar_t>;

inline Path Join(const Path& first, const wchar_t* second) {
  Path joined = first;
  joined.Append(second);
  return joined;
}
inline Path Join(const Path& first, const Path& second) {
  Path joined = first;
  joined.Append(second);
  return joined;
}

// The system's temporary folder and the Windows folder, ending in "\".
Path GetTempDir();
Path GetWindowsDir();

struct FileBytes {
  HeapBlock data;
  std::size_t size = 0;
  const char* text() const { return static_cast<const char*>(data.get()); }
};
// The whole file read in one request; empty when it cannot be opened or read.
FileBytes ReadWholeFile(const Path& path);

bool Exists(const Path& path);
// The same path, without regard to case.
bool SamePath(const Path& a, const Path& b);
bool IsDirectory(const Path& path);
// Creates every folder of the path's folder part, from the left; existing
// folders and drive roots simply fail.
void CreateFolderChain(const Path& path);
// Removes the folder with everything in it, as far as it can.
void DeleteFolderTree(const Path& folder);

// Moves across volumes too. Returns only once the move is on the disk
// (write-through), so a later step never reaches it before this one.
bool MoveDurably(const Path& from, const Path& to, bool replace);
// Makes `copy` (which must not exist) hold what `original` holds: a second
// name of the same file where the volume allows, otherwise a copy flushed
// to the disk. Replacing `original` afterwards leaves `copy` as it was.
bool KeepCopy(const Path& original, const Path& copy);
// Creates or replaces the file with `size` bytes and flushes it to the disk.
bool WriteDurably(const Path& path, const void* bytes, DWORD size);
// Adds bytes at the end of an existing file and flushes them to the disk.
bool AppendDurably(const Path& path, const void* bytes, DWORD size);
DWORD AttributesOf(const Path& path);  // INVALID_FILE_ATTRIBUTES when absent
bool SetAttributes(const Path& path, DWORD attributes);
bool RemoveFile(const Path& path);
// Deletes the file also when it is read-only; true when it is gone.
bool RemoveAnyFile(const Path& path);

}  // namespace trevalle::swaplet::win
