#pragma once
// The program's hand-off folder, made its own before the engine writes
// there. With no more rights than whoever else can write the temporary
// folder (the usual case: the user's own programs) it is simply made. With
// more (run as administrator, whose temporary folder the same user's
// unelevated programs can write; or as a service, whose temporary folder
// every user can add to), a folder found there that anyone but the system's
// accounts could change, or a link, is moved aside as it is, and a new one
// made, and opened in the same step, that only SYSTEM and the
// Administrators can change; it stays open, so that nobody can rename or
// replace it, until it is let go.
#include <optional>
#include <string>

#include "utils/win/unique_handle.h"

namespace trevalle::win {

class HandOffFolderHold {
 public:
  // Makes `folder` (ending with a backslash) ready to write into, with
  // `outranks` as handoff/rank_rule.h decides for this process. Nothing when
  // it is ready (or held already), the system's reason otherwise.
  std::optional<std::wstring> Take(const std::string& folder, bool outranks);
  void Release() { folder_.reset(); }

 private:
  FileHandle folder_;
};

}  // namespace trevalle::win
