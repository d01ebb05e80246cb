#include "dialogs/language.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

struct LanguageCase {
  std::uint16_t langId;
  TkxVarnelLanguage language;
  std::uint16_t textBase;
};

class LanguageChoice : public testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, FollowsPrimaryIdAndSublanguageRules) {
  const LanguageCase& c = GetParam();
  EXPECT_EQ(LanguageForLangId(c.langId), c.language) << std::hex << c.langId;
  EXPECT_EQ(TextBaseOf(LanguageForLangId(c.langId)), c.textBase) << std::hex << c.langId;
}

INSTANTIATE_TEST_SUITE_P(
    SystemLanguages, LanguageChoice,
    testing::Values(LanguageCase{0x0409, wlEnglish, 41000}, LanguageCase{0x0809, wlEnglish, 41000},
                    LanguageCase{0x0C09, wlEnglish, 41000}, LanguageCase{0x0419, wlRussian, 41050},
                    LanguageCase{0x0407, wlGerman, 41100}, LanguageCase{0x0C07, wlGerman, 41100},
                    LanguageCase{0x040C, wlFrench, 41150}, LanguageCase{0x0C0A, wlSpanish, 41200},
                    LanguageCase{0x0816, wlPortuguese, 41250}, LanguageCase{0x0416, wlPortugueseBrazilian, 41300},
                    LanguageCase{0x0410, wlItalian, 41350}, LanguageCase{0x0413, wlDutch, 41400},
                    LanguageCase{0x0406, wlDanish, 41450}, LanguageCase{0x041D, wlSwedish, 41500},
                    LanguageCase{0x040B, wlFinnish, 41550}, LanguageCase{0x0425, wlEstonian, 41600},
                    LanguageCase{0x0422, wlUkrainian, 41650}, LanguageCase{0x0415, wlPolish, 41700},
                    LanguageCase{0x0405, wlCzech, 41750}, LanguageCase{0x040E, wlHungarian, 41800},
                    LanguageCase{0x0418, wlRomanian, 41850}, LanguageCase{0x0403, wlCatalan, 41900},
                    LanguageCase{0x042D, wlBasque, 41950}, LanguageCase{0x0436, wlAfrikaans, 42000},
                    LanguageCase{0x0404, wlChineseTraditional, 42050},
                    LanguageCase{0x0C04, wlChineseTraditional, 42050},
                    LanguageCase{0x1004, wlChineseTraditional, 42050},
                    LanguageCase{0x0804, wlChineseSimplified, 42100}, LanguageCase{0x0421, wlIndonesian, 42150},
                    LanguageCase{0x043E, wlMalay, 42200}, LanguageCase{0x040F, wlIcelandic, 42250},
                    LanguageCase{0x041F, wlTurkish, 42300}, LanguageCase{0x0414, wlNorwegian, 42350},
                    LanguageCase{0x0814, wlNorwegian, 42350}, LanguageCase{0x041B, wlSlovak, 42400},
                    // Not in the table: English.
                    LanguageCase{0x0437, wlEnglish, 41000}, LanguageCase{0x042B, wlEnglish, 41000},
                    LanguageCase{0x0000, wlEnglish, 41000}, LanguageCase{0xFFFF, wlEnglish, 41000}));

// The languages after the first 29, with the sublanguages that choose
// between languages of one primary id.
INSTANTIATE_TEST_SUITE_P(
    MoreSystemLanguages, LanguageChoice,
    testing::Values(LanguageCase{0x0401, wlArabic, 42450}, LanguageCase{0x0C01, wlArabic, 42450},
                    LanguageCase{0x3801, wlArabic, 42450}, LanguageCase{0x040D, wlHebrew, 42500},
                    LanguageCase{0x0429, wlPersian, 42550}, LanguageCase{0x0420, wlUrdu, 42600},
                    LanguageCase{0x0820, wlUrdu, 42600}, LanguageCase{0x0411, wlJapanese, 42650},
                    LanguageCase{0x0412, wlKorean, 42700}, LanguageCase{0x0439, wlHindi, 42750},
                    LanguageCase{0x0445, wlBengali, 42800}, LanguageCase{0x0845, wlBengali, 42800},
                    LanguageCase{0x041E, wlThai, 42850}, LanguageCase{0x042A, wlVietnamese, 42900},
                    LanguageCase{0x0408, wlGreek, 42950}, LanguageCase{0x0402, wlBulgarian, 43000},
                    // 0x1A: Croatian, Serbian and Bosnian, by script and country.
                    LanguageCase{0x041A, wlCroatian, 43150}, LanguageCase{0x101A, wlCroatian, 43150},
                    LanguageCase{0x141A, wlCroatian, 43150}, LanguageCase{0x001A, wlCroatian, 43150},
                    LanguageCase{0x081A, wlSerbianLatin, 43100}, LanguageCase{0x181A, wlSerbianLatin, 43100},
                    LanguageCase{0x241A, wlSerbianLatin, 43100}, LanguageCase{0x2C1A, wlSerbianLatin, 43100},
                    LanguageCase{0x0C1A, wlSerbianCyrillic, 43050}, LanguageCase{0x1C1A, wlSerbianCyrillic, 43050},
                    LanguageCase{0x201A, wlSerbianCyrillic, 43050}, LanguageCase{0x281A, wlSerbianCyrillic, 43050},
                    LanguageCase{0x301A, wlSerbianCyrillic, 43050},
                    LanguageCase{0x0424, wlSlovenian, 43200}, LanguageCase{0x0427, wlLithuanian, 43250},
                    LanguageCase{0x0426, wlLatvian, 43300}, LanguageCase{0x0464, wlFilipino, 43350},
                    LanguageCase{0x0441, wlSwahili, 43400}, LanguageCase{0x0449, wlTamil, 43450}));

TEST(LanguageTable, EveryLanguageHasItsOwnBlockOfFifty) {
  for (int value = wlEnglish; value <= kLastLanguage; ++value) {
    const auto language = static_cast<TkxVarnelLanguage>(value);
    EXPECT_EQ(TextBaseOf(language), 41000 + 50 * (value - 1));
    EXPECT_EQ(LanguageOfTextBase(TextBaseOf(language)), language);
  }
  EXPECT_EQ(TextBaseOf(wlSlovak) + 30, 42430);
  EXPECT_EQ(TextBaseOf(wlArabic), 42450);
  EXPECT_GE(kLanguageCount, 50);
  EXPECT_EQ(LanguageOfTextBase(41001), wlEnglish);
  EXPECT_EQ(LanguageOfTextBase(TextBaseOf(kLastLanguage) + 50), wlEnglish);
}

}  // namespace
}  // namespace trevalle
