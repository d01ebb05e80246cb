#pragma once
// The 29 languages of the text table, how one is chosen from a Windows
// language id, and the process-wide base id of the language in use.
#include <array>
#include <cstdint>

namespace trevalle {

enum TkxVarnelLanguage : std::uint8_t {
  wlAuto,
  wlEnglish,
  wlRussian,
  wlGerman,
  wlFrench,
  wlSpanish,
  wlPortuguese,
  wlPortugueseBrazilian,
  wlItalian,
  wlDutch,
  wlDanish,
  wlSwedish,
  wlFinnish,
  wlEstonian,
  wlUkrainian,
  wlPolish,
  wlCzech,
  wlHungarian,
  wlRomanian,
  wlCatalan,
  wlBasque,
  wlAfrikaans,
  wlChineseTraditional,
  wlChineseSimplified,
  wlIndonesian,
  wlMalay,
  wlIcelandic,
  wlTurkish,
  wlNorwegian,
  wlSlovak,
};

inline constexpr int kLanguageCount = wlSlovak;  // wlEnglish..wlSlovak
inline constexpr std::uint16_t kFirstTextId = 41000;
inline constexpr int kTextIdsPerLanguage = 50;
inline constexpr int kTextKeyCount = 33;

// Windows primary language ids of wlEnglish..wlSlovak, in that order.
inline constexpr std::array<std::uint16_t, kLanguageCount> LanguagePrimaryIDs = {
    0x09, 0x19, 0x07, 0x0C, 0x0A, 0x16, 0x16, 0x10, 0x13, 0x06, 0x1D, 0x0B, 0x25, 0x22, 0x15,
    0x05, 0x0E, 0x18, 0x03, 0x2D, 0x36, 0x04, 0x04, 0x21, 0x3E, 0x0F, 0x1F, 0x14, 0x1B};

// The language for a Windows language id (primary id in the low 10 bits,
// sublanguage in the high 6); English when the table has no such language.
TkxVarnelLanguage LanguageForLangId(std::uint16_t langId);

// String id of key 0 of a language other than wlAuto.
std::uint16_t TextBaseOf(TkxVarnelLanguage language);

// The string id of key 0 of the language in use. Only the main thread
// reads and writes it.
std::uint16_t TextBase();
void SetTextBase(std::uint16_t base);

}  // namespace trevalle
