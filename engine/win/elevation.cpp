#include "engine/win/elevation.h"

#include <windows.h>

#include <memory>

#include "utils/win/system_version.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {
namespace {

struct SidDeleter {
  void operator()(PSID sid) const { FreeSid(sid); }
};

}  // namespace

bool IsUserAdmin() {
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID rawSid = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                0, 0, 0, 0, &rawSid)) {
    return false;
  }
  const std::unique_ptr<void, SidDeleter> administrators(rawSid);
  BOOL member = FALSE;
  return CheckTokenMembership(nullptr, administrators.get(), &member) && member;
}

TokenElevation GetElevationType() {
  HANDLE rawToken = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) return TokenElevation::unknown;
  const KernelHandle token(rawToken);
  TOKEN_ELEVATION_TYPE type{};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenElevationType, &type, sizeof type, &size)) {
    return TokenElevation::unknown;
  }
  return static_cast<TokenElevation>(type);
}

ElevationFacts CurrentElevationFacts() {
  return {IsVistaOrLater(), IsUserAdmin(), GetElevationType()};
}

}  // namespace trevalle::win
