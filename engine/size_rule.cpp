#include "engine/size_rule.h"

#include <algorithm>

namespace trevalle {
namespace {

std::string_view FileNamePart(std::string_view path) {
  const auto cut = path.find_last_of("\\:");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto upper = [](char ch) { return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch; };
  return std::ranges::equal(a, b, [&](char x, char y) { return upper(x) == upper(y); });
}

}  // namespace

bool ContinueDownloadBySize(const SizeRuleCase& c) {
  if (c.behavior != mfuOnlyIfSizeDifferent || c.contentLength == 0 || c.fileCount < 2) return true;
  if (SameIgnoringAsciiCase(FileNamePart(c.localPath), FileNamePart(c.programFileName))) return true;
  if (!c.localSize) return true;
  return *c.localSize != c.contentLength;
}

}  // namespace trevalle
