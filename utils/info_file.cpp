#include "utils/info_file.h"

#include <algorithm>

#include "utils/ascii_text.h"
#include "utils/utf8_text.h"

namespace trevalle {
namespace {

bool IsTerminator(char c, bool braced) {
  return braced ? c == '}' : static_cast<unsigned char>(c) < 32;
}

// Values end before the text's second-last character.
std::size_t ValueLimit(std::string_view text) {
  const std::size_t count = CharacterCount(text);
  return count < 2 ? 0 : CharacterOffset(text, count - 2);
}

}  // namespace

// The key search works on one lower-cased copy of the text, made once.
InfoReader::InfoReader(std::string_view text)
    : text_(text), lower_(AsciiLower(text)), valueLimit_(ValueLimit(text)) {}

InfoValue InfoReader::Lookup(std::string_view key, bool braced) const {
  InfoValue result;
  const std::string pattern = AsciiLower(key) + (braced ? "={" : "=");
  const std::size_t at = lower_.find(pattern);
  if (at == std::string::npos) return result;
  result.keyAt = at;
  result.valueBegin = at + pattern.size();
  result.valueEnd = std::max(result.valueBegin, valueLimit_);
  for (std::size_t i = result.valueBegin; i < valueLimit_; ++i) {
    if (IsTerminator(text_[i], braced)) {
      result.valueEnd = i;
      result.terminated = true;
      break;
    }
  }
  result.value = text_.substr(result.valueBegin, result.valueEnd - result.valueBegin);
  return result;
}

InfoValue LookupInfoValue(std::string_view text, std::string_view key, bool braced) {
  return InfoReader(text).Lookup(key, braced);
}

std::string GetInfoValue(std::string_view text, std::string_view key, bool braced) {
  return LookupInfoValue(text, key, braced).value;
}

std::vector<FileKeyRead> BuildFileList(std::string_view text, TkxStringList& files) {
  const InfoReader info(text);
  std::vector<FileKeyRead> read;
  const auto addIfPresent = [&](std::string key) {
    InfoValue found = info.Lookup(key, false);
    if (found.value.empty()) return false;
    const bool duplicate = files.Duplicates() == dupIgnore && files.IndexOf(found.value) >= 0;
    const int index = files.Add(found.value);
    read.push_back({std::move(key), std::move(found), index, !duplicate});
    return true;
  };
  files.Clear();
  addIfPresent("#url");
  addIfPresent("#url0");
  // Numbered keys continue from the count already held; the first missing
  // number ends the list.
  for (long long n = files.Count() + 1;; ++n) {
    if (!addIfPresent("#url" + std::to_string(n))) break;
  }
  return read;
}

std::string ReadUpgradeMessage(std::string_view text) { return GetInfoValue(text, "#message", true); }

TkvUpgradeMethod UpgradeMethodFromValue(std::string_view value) {
  if (value.empty()) return umSelfUpgrade;
  switch (value.front()) {
    case '1':
      return umUseExternalSetup;
    case '2':
      return umRedirectToURL;
    default:
      return umSelfUpgrade;
  }
}

TkvUpgradeMethod ReadUpgradeMethod(std::string_view text) {
  return UpgradeMethodFromValue(GetInfoValue(text, "#method", false));
}

}  // namespace trevalle
