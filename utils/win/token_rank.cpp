#include "utils/win/token_rank.h"

#include <windows.h>

#include "handoff/rank_rule.h"
#include "utils/win/token_information.h"

namespace trevalle::win {
namespace {

using hand_off::TokenRank;

// False when the token cannot be read.
bool RankOf(HANDLE token, TokenRank& rank) {
  const LocalMemory groups = TokenInformation(token, TokenGroups);
  const LocalMemory label = TokenInformation(token, TokenIntegrityLevel);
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
  const KernelHandle token = OwnToken();
  TokenRank ownRank;
  // A token that cannot be read: the stricter answer.
  if (!token || !RankOf(token.get(), ownRank)) return true;
  const KernelHandle user = LinkedToken(token.get());
  if (!user) return hand_off::OutranksHandOffWriter(ownRank, nullptr);
  TokenRank userRank;
  return !RankOf(user.get(), userRank) || hand_off::OutranksHandOffWriter(ownRank, &userRank);
}

}  // namespace trevalle::win
