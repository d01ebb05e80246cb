#include "swaplet/win/place_rights.h"

#include "swaplet/win/fault_seam.h"

namespace trevalle::swaplet::win {

using trevalle::win::OthersCanChange;

bool OthersCanChange(const Path& path, DWORD rights) {
  if (ReportedAsProtected(path.view())) return false;
  const SECURITY_INFORMATION parts = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), parts, nullptr, 0, &needed);
  if (needed == 0) return true;
  const trevalle::win::LocalMemory descriptor(LocalAlloc(LMEM_FIXED, needed));
  if (!descriptor || !GetFileSecurityW(path.c_str(), parts, descriptor.get(), needed, &needed)) return true;
  return OthersCanChange(static_cast<PSECURITY_DESCRIPTOR>(descriptor.get()), rights);
}

bool OthersCanPutFileAt(const Path& path) {
  if (Exists(path)) return OthersCanChange(path, kChangeFile);
  Path folder = FolderOf(path);
  while (folder.size() > 3 && !IsDirectory(folder)) {
    folder.Truncate(folder.size() - 1);
    folder = FolderOf(folder);
  }
  return OthersCanChange(folder, kAddToFolder);
}

}  // namespace trevalle::swaplet::win
