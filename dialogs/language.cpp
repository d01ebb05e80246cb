#include "dialogs/language.h"

namespace trevalle {
namespace {

constexpr std::uint16_t kPortuguese = 0x16;
constexpr std::uint16_t kChinese = 0x04;
constexpr std::uint16_t kCroatianSerbianBosnian = 0x1A;
constexpr std::uint16_t kSubBrazil = 1;
constexpr std::uint16_t kSubPrc = 2;

std::uint16_t textBase = kFirstTextId;

// Sublanguages of 0x1A: Serbian in Latin letters (Serbia and Montenegro,
// Bosnia and Herzegovina, Serbia, Montenegro), and everything written in
// Cyrillic (Serbian in those countries, and Bosnian in Cyrillic). Croatian
// and Bosnian in Latin letters read Croatian.
TkxVarnelLanguage SouthSlavicLanguage(std::uint16_t sub) {
  switch (sub) {
    case 0x02: case 0x06: case 0x09: case 0x0B: return wlSerbianLatin;
    case 0x03: case 0x07: case 0x08: case 0x0A: case 0x0C: return wlSerbianCyrillic;
    default: return wlCroatian;
  }
}

}  // namespace

TkxVarnelLanguage LanguageForLangId(std::uint16_t langId) {
  const std::uint16_t primary = langId & 0x3FF;
  const std::uint16_t sub = langId >> 10;
  if (primary == kPortuguese) return sub == kSubBrazil ? wlPortugueseBrazilian : wlPortuguese;
  if (primary == kChinese) return sub == kSubPrc ? wlChineseSimplified : wlChineseTraditional;
  if (primary == kCroatianSerbianBosnian) return SouthSlavicLanguage(sub);
  for (int i = 0; i < kLanguageCount; ++i) {
    if (LanguagePrimaryIDs[i] == primary) return static_cast<TkxVarnelLanguage>(wlEnglish + i);
  }
  return wlEnglish;
}

std::uint16_t TextBaseOf(TkxVarnelLanguage language) {
  const int index = language == wlAuto ? 0 : language - wlEnglish;
  return static_cast<std::uint16_t>(kFirstTextId + kTextIdsPerLanguage * index);
}

TkxVarnelLanguage LanguageOfTextBase(std::uint16_t base) {
  const int offset = base - kFirstTextId;
  if (offset < 0 || offset % kTextIdsPerLanguage != 0 || offset / kTextIdsPerLanguage >= kLanguageCount) {
    return wlEnglish;
  }
  return static_cast<TkxVarnelLanguage>(wlEnglish + offset / kTextIdsPerLanguage);
}

bool ReadsRightToLeft(TkxVarnelLanguage language) {
  return language == wlArabic || language == wlHebrew || language == wlPersian || language == wlUrdu;
}

std::uint16_t TextBase() { return textBase; }
void SetTextBase(std::uint16_t base) { textBase = base; }

}  // namespace trevalle
