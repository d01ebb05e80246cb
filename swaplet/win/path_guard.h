#pragma once
// A path from outside, checked where it is used: its text first
// (handoff/path_rules.h), then every step of it as the file system reports
// it, from the volume's root down. No step may be a junction, a symbolic
// link or a mount point (they lead elsewhere than the text says), and
// every folder on the way stays open, not to be deleted or renamed, until
// the guard is dropped, so no step can be swapped for one after the check.
#include "swaplet/win/file_system.h"
#include "swaplet/win/reason.h"

namespace trevalle::swaplet::win {

class PathGuard {
 public:
  enum class Folders { kMustExist, kCreate };

  PathGuard() = default;
  PathGuard(const PathGuard&) = delete;
  PathGuard& operator=(const PathGuard&) = delete;

  // Checks `path` (a file's path) and holds its folders; with kCreate,
  // missing folders are made on the way. The file itself, when it exists,
  // must lead nowhere else either. False, with the reason, otherwise.
  bool Hold(const Path& path, Folders folders, Reason& reason);
  void Release();

 private:
  static constexpr std::size_t kMaxDepth = 64;
  trevalle::win::FileHandle steps_[kMaxDepth];
  std::size_t count_ = 0;
};

// An existing file opened for reading (and, with `deletable`, to be
// deleted through the handle) after its path was checked as above; others
// may read it but neither change, rename nor delete it while it is open.
// An invalid handle, with the reason, otherwise.
trevalle::win::FileHandle OpenCheckedFile(const Path& path, bool deletable, Reason& reason);

}  // namespace trevalle::swaplet::win
