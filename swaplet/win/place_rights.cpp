#include "swaplet/win/place_rights.h"

#include "swaplet/win/fault_seam.h"
#include "utils/win/token_information.h"

namespace trevalle::swaplet::win {
namespace {

using trevalle::win::KernelHandle;
using trevalle::win::LocalMemory;

constexpr SECURITY_INFORMATION kOwnerAndList = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

LocalMemory SecurityOf(const Path& path, SECURITY_INFORMATION parts) {
  DWORD needed = 0;
  GetFileSecurityW(path.c_str(), parts, nullptr, 0, &needed);
  if (needed == 0) return {};
  LocalMemory descriptor(LocalAlloc(LMEM_FIXED, needed));
  if (!descriptor || !GetFileSecurityW(path.c_str(), parts, descriptor.get(), needed, &needed)) return {};
  return descriptor;
}

bool RunsAsSystem(HANDLE token) {
  const LocalMemory user = trevalle::win::TokenInformation(token, TokenUser);
  return user && IsWellKnownSid(static_cast<const TOKEN_USER*>(user.get())->User.Sid, WinLocalSystemSid);
}

// For PassesChangeToNewFiles: an account of the limited half (`token`), or
// one it cannot tell.
bool InToken(PSID sid, const void* token) {
  BOOL member = FALSE;
  return !CheckTokenMembership(static_cast<HANDLE>(const_cast<void*>(token)), sid, &member) || member;
}

}  // namespace

OtherWriters OtherWriters::OfThisProcess() {
  OtherWriters writers;
  const KernelHandle token = trevalle::win::OwnToken();
  if (!token) return writers;
  writers.system_ = RunsAsSystem(token.get());
  const KernelHandle user = trevalle::win::LinkedToken(token.get());
  // AccessCheck asks with an impersonation token, whatever kind the system
  // handed out.
  HANDLE asking = nullptr;
  if (user && DuplicateToken(user.get(), SecurityIdentification, &asking)) writers.user_.reset(asking);
  return writers;
}

DWORD OtherWriters::RightsOf(const Path& path, DWORD rights, DWORD whenUnknown) const {
  const LocalMemory descriptor = SecurityOf(path, kOwnerAndList | GROUP_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION);
  if (!descriptor) return whenUnknown;
  GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
  PRIVILEGE_SET privileges{};
  DWORD privilegesSize = sizeof privileges;
  DWORD granted = 0;
  BOOL status = FALSE;
  if (!AccessCheck(descriptor.get(), user_.get(), MAXIMUM_ALLOWED, &mapping, &privileges, &privilegesSize, &granted,
                   &status)) {
    return whenUnknown;
  }
  return status ? (granted & rights) : 0;
}

bool OtherWriters::CanChange(const Path& path, DWORD rights) const {
  if (ReportedAsProtected(path.view())) return false;
  if (user_) return RightsOf(path, rights, rights) != 0;
  const LocalMemory descriptor = SecurityOf(path, kOwnerAndList);
  return !descriptor || trevalle::win::OthersCanChange(descriptor.get(), rights);
}

bool OtherWriters::CanChangeFilesMadeIn(const Path& folder) const {
  if (ReportedAsProtected(folder.view())) return false;
  const LocalMemory descriptor = SecurityOf(folder, DACL_SECURITY_INFORMATION);
  if (!descriptor) return true;
  if (user_) return trevalle::win::PassesChangeToNewFiles(descriptor.get(), kChangeFile, InToken, user_.get());
  return trevalle::win::PassesChangeToNewFiles(descriptor.get(), kChangeFile, trevalle::win::NotSystemAccount, nullptr);
}

bool OtherWriters::UserCouldPutFileAt(const Path& path) const {
  if (ReportedAsProtected(path.view())) return false;
  if (!user_) return system_;
  if (Exists(path)) return RightsOf(path, FILE_WRITE_DATA, 0) != 0;
  Path folder = FolderOf(path);
  if (IsDirectory(folder)) return RightsOf(folder, FILE_ADD_FILE, 0) != 0;
  do {
    folder.Truncate(folder.size() - 1);
    folder = FolderOf(folder);
  } while (folder.size() > 3 && !IsDirectory(folder));
  return RightsOf(folder, FILE_ADD_SUBDIRECTORY, 0) != 0;
}

}  // namespace trevalle::swaplet::win
