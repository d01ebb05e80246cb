#pragma once
// The localised texts of the language in use, from the program's text table
// (dialogs/win/text_table.h).
#include <initializer_list>
#include <string>

#include "dialogs/language.h"
#include "dialogs/ui/font.h"
#include "dialogs/text_format.h"
#include "dialogs/text_keys.h"

namespace trevalle::win {

// Chooses the language from the system default language, sets TextBase
// and returns the choice.
TkxVarnelLanguage DetectLanguage();

// The wizard settings' Language: wlAuto follows the system language, any
// other value selects that language for the whole program.
class LanguageSetting {
 public:
  TkxVarnelLanguage Get() const { return value_; }
  void Set(TkxVarnelLanguage value);

 private:
  TkxVarnelLanguage value_ = wlAuto;
};

// True when the language in use reads right to left: its windows are
// mirrored.
bool TextsReadRightToLeft();

// A standard message box's caption and style in the reading order of the
// language in use: right-aligned, right-to-left reading, and two
// right-to-left marks opening the caption, which also mirror it on Windows.
struct MessageBoxLook {
  std::wstring caption;
  unsigned int style = 0;
};
MessageBoxLook InReadingOrder(std::wstring caption, unsigned int style);

// The dialog font for the language in use.
ui::FontSpec TextsDialogFont();

// The text of `key` in the language in use; empty when there is none.
std::wstring GetText(int key);

// GetText(key) with its placeholders filled from `args`; floating-point
// numbers use the user's decimal separator.
std::wstring FormatText(int key, std::initializer_list<TextArg> args);

}  // namespace trevalle::win
