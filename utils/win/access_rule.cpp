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

enum class Grant { kNone, kAccount, kAnyone };

// What the entry at `ace` gives of `rights`: nothing, to its account
// (`account`), or, an entry this rule does not read, maybe to anyone.
Grant GrantOf(const ACE_HEADER* ace, DWORD rights, PSID& account) {
  switch (ace->AceType) {
    case ACCESS_DENIED_ACE_TYPE:
    case ACCESS_DENIED_CALLBACK_ACE_TYPE:
      return Grant::kNone;
    case ACCESS_ALLOWED_ACE_TYPE:
    case ACCESS_ALLOWED_CALLBACK_ACE_TYPE: {
      // Both kinds start alike: the header, the mask, the account.
      const auto* allowed = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(ace);
      DWORD mask = allowed->Mask;
      GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
      MapGenericMask(&mask, &mapping);
      account = const_cast<DWORD*>(&allowed->SidStart);
      return (mask & rights) != 0 ? Grant::kAccount : Grant::kNone;
    }
    default:
      return Grant::kAnyone;
  }
}

// Whether found(ace) answers true for an entry of the descriptor's access
// list; also when there is no list (everyone may do everything) or an
// entry cannot be read.
template <typename Found>
bool AnyEntry(PSECURITY_DESCRIPTOR descriptor, Found found) {
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL list = nullptr;
  if (!GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted) || !present || !list) return true;
  for (DWORD i = 0; i < list->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(list, i, &ace) || found(static_cast<const ACE_HEADER*>(ace))) return true;
  }
  return false;
}

}  // namespace

bool NotSystemAccount(PSID sid, const void*) { return !SystemAccountInEntry(sid); }

bool OthersCanChange(PSECURITY_DESCRIPTOR descriptor, DWORD rights) {
  PSID owner = nullptr;
  BOOL defaulted = FALSE;
  // The owner may always change who has which rights.
  if (!GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner || !SystemAccount(owner)) return true;
  return AnyEntry(descriptor, [&](const ACE_HEADER* ace) {
    if (ace->AceFlags & INHERIT_ONLY_ACE) return false;
    PSID account = nullptr;
    const Grant grant = GrantOf(ace, rights, account);
    return grant == Grant::kAnyone || (grant == Grant::kAccount && !SystemAccountInEntry(account));
  });
}

bool PassesChangeToNewFiles(PSECURITY_DESCRIPTOR folder, DWORD rights, bool (*isOther)(PSID sid, const void* context),
                            const void* context) {
  return AnyEntry(folder, [&](const ACE_HEADER* ace) {
    if (!(ace->AceFlags & OBJECT_INHERIT_ACE)) return false;
    PSID account = nullptr;
    const Grant grant = GrantOf(ace, rights, account);
    if (grant == Grant::kAnyone) return true;
    // The creator's entries stand for whoever makes the file.
    return grant == Grant::kAccount && !IsWellKnownSid(account, WinCreatorOwnerSid) &&
           !IsWellKnownSid(account, WinCreatorGroupSid) && isOther(account, context);
  });
}

}  // namespace trevalle::win
