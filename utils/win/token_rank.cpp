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

TokenRank RankOf(HANDLE token) {
  TokenRank rank;
  if (const LocalMemory groups = InformationOf(token, TokenGroups)) {
    const auto* list = static_cast<const TOKEN_GROUPS*>(groups.get());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
      if (IsWellKnownSid(list->Groups[i].Sid, WinBuiltinAdministratorsSid) &&
          (list->Groups[i].Attributes & SE_GROUP_ENABLED)) {
        rank.administrators = true;
      }
    }
  }
  if (const LocalMemory label = InformationOf(token, TokenIntegrityLevel)) {
    const PSID sid = static_cast<const TOKEN_MANDATORY_LABEL*>(label.get())->Label.Sid;
    const UCHAR count = *GetSidSubAuthorityCount(sid);
    if (count > 0) rank.integrity = *GetSidSubAuthority(sid, count - 1);
  }
  return rank;
}

bool IsServiceAccount(HANDLE token) {
  const LocalMemory user = InformationOf(token, TokenUser);
  if (!user) return false;
  const PSID sid = static_cast<const TOKEN_USER*>(user.get())->User.Sid;
  return IsWellKnownSid(sid, WinLocalSystemSid) || IsWellKnownSid(sid, WinLocalServiceSid) ||
         IsWellKnownSid(sid, WinNetworkServiceSid);
}

}  // namespace

bool OutranksHandOffWriter() {
  HANDLE own = nullptr;
  // A token it cannot read: the stricter answer.
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &own)) return true;
  const KernelHandle token(own);
  TOKEN_LINKED_TOKEN linked{};
  DWORD size = 0;
  KernelHandle user;
  if (GetTokenInformation(token.get(), TokenLinkedToken, &linked, sizeof linked, &size)) user.reset(linked.LinkedToken);
  const TokenRank userRank = user ? RankOf(user.get()) : TokenRank();
  return hand_off::OutranksHandOffWriter(RankOf(token.get()), user ? &userRank : nullptr,
                                                  IsServiceAccount(token.get()));
}

}  // namespace trevalle::win
