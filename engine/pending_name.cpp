#include "engine/pending_name.h"

namespace trevalle {

std::string PendingFileName(std::string_view localPath) {
  std::string name(localPath);
  name += localPath.ends_with("exe") ? kPendingExecutableSuffix : kPendingSuffix;
  return name;
}

std::string_view WithoutPendingSuffix(std::string_view pendingName) {
  for (std::string_view suffix : {kPendingExecutableSuffix, kPendingSuffix}) {
    if (pendingName.ends_with(suffix)) return pendingName.substr(0, pendingName.size() - suffix.size());
  }
  return pendingName;
}

}  // namespace trevalle
