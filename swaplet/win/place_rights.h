#pragma once
// Who else may write the places a swap with more rights than its hand-off's
// writer trusts, and where that writer's own settings may lead it. When
// Swaplet's token has a limited half (the same user's unelevated programs,
// who wrote the hand-off), Windows is asked with that very token, its
// integrity label counted. Without one (SYSTEM, an administrator's logon as
// a service), every user is the one to keep out: only the system's accounts
// may change a trusted place (utils/win/access_rule.h).
#include "swaplet/win/file_system.h"
#include "utils/win/access_rule.h"
#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {

using trevalle::win::kChangeFile;
using trevalle::win::kChangeFolder;
using trevalle::win::kReplaceFolder;

class OtherWriters {
 public:
  // Of this process's token.
  static OtherWriters OfThisProcess();

  // Whether they may do one of `rights` to the file or folder at `path`;
  // true when the system cannot tell.
  bool CanChange(const Path& path, DWORD rights) const;
  // Whether the folder at `folder` passes rights to change them on to the
  // files made in it (what Swaplet installs there); true when the system
  // cannot tell.
  bool CanChangeFilesMadeIn(const Path& folder) const;
  // Whether the user whose settings named a folder could have put a file at
  // `path` themselves: change it when it exists, or else add a file to its
  // folder, or a folder to the nearest folder above that exists. SYSTEM's
  // settings are its own; with no limited half otherwise, nobody can tell.
  bool UserCouldPutFileAt(const Path& path) const;

 private:
  // The rights of `rights` the limited half has on `path`; `whenUnknown`
  // when the system cannot tell (the stricter answer for the question).
  DWORD RightsOf(const Path& path, DWORD rights, DWORD whenUnknown) const;

  trevalle::win::KernelHandle user_;  // for AccessCheck (impersonation)
  bool system_ = false;               // this process runs as SYSTEM
};

}  // namespace trevalle::swaplet::win
