#include "engine/size_rule.h"

#include <algorithm>

#include "utils/ascii_text.h"

namespace trevalle {
namespace {

std::string_view FileNamePart(std::string_view path) {
  const auto cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

bool ContinueDownloadBySize(const SizeRuleCase& c) {
  if (c.behavior != mfuOnlyIfSizeDifferent || c.contentLength == 0 || c.fileCount < 2) return true;
  if (SameIgnoringAsciiCase(FileNamePart(c.localPath), FileNamePart(c.programFileName))) return true;
  if (!c.localSize) return true;
  return *c.localSize != c.contentLength;
}

}  // namespace trevalle
