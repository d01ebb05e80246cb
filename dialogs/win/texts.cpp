#include "dialogs/win/texts.h"
#include "utils/win/this_module.h"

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

bool TextsReadRightToLeft() { return ReadsRightToLeft(LanguageOfTextBase(TextBase())); }

MessageBoxLook InReadingOrder(std::wstring caption, unsigned int style) {
  if (!TextsReadRightToLeft()) return {std::move(caption), style};
  return {L"\u200F\u200F" + caption, style | MB_RTLREADING | MB_RIGHT};
}

// Thai and Hebrew show in interface faces made for them (Windows' own):
// not every system's dialog face has their letters (Wine's has neither),
// and where such a face is missing the font mapper still finds one with
// the script.
ui::FontSpec TextsDialogFont() {
  const int height = ui::DialogFont().height;
  switch (LanguageOfTextBase(TextBase())) {
    case wlThai: return ui::FontSpec{L"Leelawadee UI", height};
    case wlHebrew: return ui::FontSpec{L"Segoe UI", height};
    default: return ui::DialogFont();
  }
}

std::wstring GetText(int key) { return std::wstring(TextTable::Program().Find(static_cast<unsigned>(TextBase() + key))); }

std::wstring FormatText(int key, std::initializer_list<TextArg> args) {
  return FormatPattern(GetText(key), args, DecimalSeparator());
}

}  // namespace trevalle::win
