#include "dialogs/win/texts.h"

#include <windows.h>

#include "dialogs/win/text_table.h"

namespace trevalle::win {
namespace {

wchar_t DecimalSeparator() {
  wchar_t separator[4] = L".";
  GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, separator, 4);
  return separator[0] ? separator[0] : L'.';
}

}  // namespace

TkxVarnelLanguage DetectLanguage() {
  const TkxVarnelLanguage language = LanguageForLangId(GetSystemDefaultLangID());
  SetTextBase(TextBaseOf(language));
  return language;
}

void LanguageSetting::Set(TkxVarnelLanguage value) {
  if (value == value_) return;
  value_ = value;
  if (value == wlAuto) {
    DetectLanguage();
  } else {
    SetTextBase(TextBaseOf(value));
  }
}

std::wstring GetText(int key) { return std::wstring(TextTable::Program().Find(static_cast<unsigned>(TextBase() + key))); }

std::wstring FormatText(int key, std::initializer_list<TextArg> args) {
  return FormatPattern(GetText(key), args, DecimalSeparator());
}

}  // namespace trevalle::win
