#pragma once
// Who besides the system may change a place on the disk, by the rule of
// utils/win/access_rule.h, as the file system reports the place now.
#include "swaplet/win/file_system.h"
#include "utils/win/access_rule.h"

namespace trevalle::swaplet::win {

using trevalle::win::kAddToFolder;
using trevalle::win::kChangeFile;
using trevalle::win::kChangeFolder;
using trevalle::win::kReplaceFolder;

// Whether anyone but the system's accounts may do one of `rights` to the
// file or folder at `path`; true when the system cannot tell.
bool OthersCanChange(const Path& path, DWORD rights);

// Whether the user could put a file at `path` themselves: change it when it
// exists, or else add to the nearest folder above it that exists.
bool OthersCanPutFileAt(const Path& path);

}  // namespace trevalle::swaplet::win
