#include "utils/win/access_rule.h"

namespace trevalle::win {
namespace {

// NT SERVICE\TrustedInstaller, which owns the system's own files.
struct TrustedInstallerSid {
  BYTE revision = SID_REVISION;
  BYTE count = 6;
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  DWORD parts[6] = {80, 956008885, 3418522649, 1831038044, 1853292631, 2271478464};
};

// SYSTEM, the Administrators, the installer service: who may own a trusted
// place.
bool SystemAccount(PSID sid) {
  static const TrustedInstallerSid trustedInstaller;
  return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinBuiltinAdministratorsSid) ||
         EqualSid(sid, const_cast<TrustedInstallerSid*>(&trustedInstaller));
}

// The same, or who an entry may name in their stead: creator owner stands
// for no one in an entry that applies here, owner rights for the owner, who
// is checked on their own.
bool SystemAccountInEntry(PSID sid) {
  return SystemAccount(sid) || IsWellKnownSid(sid, WinCreatorOwnerSid) || IsWellKnownSid(sid, WinCreatorOwnerRightsSid);
}

// Whether the entry at `ace` lets someone else do one of `rights`.
bool EntryLetsOthers(const ACE_HEADER* ace, DWORD rights) {
  if (ace->AceFlags & INHERIT_ONLY_ACE) return false;
  switch (ace->AceType) {
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
      return false;
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
      // Both kinds start alike: the header, the mask, the account.
      const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
      DWORD mask = allowed->Mask;
      GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
      MapGenericMask(&mask, &mapping);
      return (mask & rights) != 0 && !SystemAccountInEntry(const_cast<DWORD*>(&allowed->SidStart));
    }
    default:
      // An entry this rule does not read may give anything to anyone.
      return true;
  }
}

}  // namespace

bool OthersCanChange(PSECURITY_DESCRIPTOR descriptor, DWORD rights) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  // The owner may always change who has which rights.
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !SystemAccount(owner)) return true;
  BOOL present = FALSE;
  PACL list = nullptr;
  // No list at all lets everyone do everything.
  if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list) return true;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(list, i, &ace) || EntryLetsOthers(static_cast<const ACE_HEADER*>(ace), rights)) return true;
  }
  return false;
}

}  // namespace trevalle::win
