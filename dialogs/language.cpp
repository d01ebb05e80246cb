#include "dialogs/language.h"

namespace trevalle {
namespace {

constexpr std::uint16_t kPortuguese = 0x16;
constexpr std::uint16_t kChinese = 0x04;
constexpr std::uint16_t kSubBrazil = 1;
constexpr std::uint16_t kSubPrc = 2;

std::uint16_t textBase = kFirstTextId;

}  // namespace

TkxVarnelLanguage LanguageForLangId(std::uint16_t langId) {
  const std::uint16_t primary = langId & 0x3FF;
  const std::uint16_t sub = langId >> 10;
  if (primary == kPortuguese) return sub == kSubBrazil ? wlPortugueseBrazilian : wlPortuguese;
  if (primary == kChinese) return sub == kSubPrc ? wlChineseSimplified : wlChineseTraditional;
  for (int i = 0; i < kLanguageCount; ++i) {
    if (LanguagePrimaryIDs[i] == primary) return static_cast<TkxVarnelLanguage>(wlEnglish + i);
  }
  return wlEnglish;
}

std::uint16_t TextBaseOf(TkxVarnelLanguage language) {
  const int index = language == wlAuto ? 0 : language - wlEnglish;
  return static_cast<std::uint16_t>(kFirstTextId + kTextIdsPerLanguage * index);
}

std::uint16_t TextBase() { return textBase; }
void SetTextBase(std::uint16_t base) { textBase = base; }

}  // namespace trevalle
