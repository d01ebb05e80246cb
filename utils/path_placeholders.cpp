#include "utils/path_placeholders.h"

#include "utils/ascii_text.h"
#include "utils/utf8_text.h"

namespace trevalle {
namespace {

// Every occurrence of `lowerPattern` in `text`, letters A to Z compared
// without regard to case, replaced by `replacement`.
std::string ReplaceAllIgnoringCase(const std::string& text, std::string_view lowerPattern,
                                   const std::string& replacement) {
  const std::string lower = AsciiLower(text);
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = lower.find(lowerPattern); at != std::string::npos;
       at = lower.find(lowerPattern, from)) {
    out.append(text, from, at - from);
    out += replacement;
    from = at + lowerPattern.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

bool StaysAsGiven(std::string_view path) {
  // A drive path ("C:...") or too short to be anything else.
  return CharacterCount(path) < 3 || path[CharacterOffset(path, 1)] == ':';
}

}  // namespace

std::string ExpandPathPlaceholders(std::string_view target, const SpecialFolderLookup& folder) {
  std::string result(target);
  for (std::size_t i = 0; i < kPathPlaceholders.size(); ++i) {
    const std::string_view placeholder = kPathPlaceholders[i];
    if (AsciiLower(result).find(placeholder) == std::string::npos) continue;
    result = ReplaceAllIgnoringCase(result, placeholder, folder(static_cast<int>(i)));
  }
  if (!StaysAsGiven(result)) result = folder(0) + result;
  return result;
}

}  // namespace trevalle
