#include "utils/win/token_rank.h"

#include <windows.h>

#include "handoff/rank_rule.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {
namespace {

using hand_off::TokenRank;

// The token's information of class `kind`, in memory of its own.
LocalMemory InformationOf(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
  DWORD needed = 0;
  GetTokenInformation(token, kind, nullptr, 0, &needed);
  if (needed == 0) return {};
  LocalMemory block(LocalAlloc(LMEM_FIXED, needed));
  if (!block || !GetTokenInformation(token, kind, block.get(), needed, &needed)) return {};
  return block;
}

// False when the token cannot be read.
bool RankOf(HANDLE token, TokenRank& rank) {
  const LocalMemory groups = InformationOf(token, TokenGroups);
  const LocalMemory label = InformationOf(token, TokenIntegrityLevel);
  if (!groups || !label) return false;
  const auto* list = static_cast<const TOKEN_GROUPS*>(groups.get());
  for (DWORD i = 0; i < list->GroupCount; ++i) {
    if (IsWellKnownSid(list->Groups[i].Sid, WinBuiltinAdministratorsSid) &&
        (list->Groups[i].Attributes & SE_GROUP_ENABLED)) {
      rank.administrators = true;
    }
  }
  const PSID sid = static_cast<const TOKEN_MANDATORY_LABEL*>(label.get())->Label.Sid;
  const UCHAR count = *GetSidSubAuthorityCount(sid);
  if (count > 0) rank.integrity = *GetSidSubAuthority(sid, count - 1);
  return true;
}

}  // namespace

bool OutranksHandOffWriter() {
  HANDLE own = nullptr;
  // A token that cannot be read: the stricter answer.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return true;
  const KernelHandle token(own);
  TokenRank ownRank;
  if (!RankOf(token.get(), ownRank)) return true;
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  if (!GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size))
    return hand_off::OutranksHandOffWriter(ownRank, nullptr);
  const KernelHandle user(linked.LinkedToken);
  TokenRank userRank;
  return !RankOf(user.get(), userRank) || hand_off::OutranksHandOffWriter(ownRank, &userRank);
}

}  // namespace trevalle::win
