#pragma once
// A text box: single line, password or multi-line (memo). OnKeyPress sees
// every typed character first and swallows it by setting it to 0.
#include <functional>
#include <string>
#include <vector>

#include "dialogs/ui/control.h"

namespace trevalle::ui {

struct EditOptions {
  enum class Kind { SingleLine, Password, MultiLine };
  Kind kind = Kind::SingleLine;
  bool border = true;
  bool readOnly = false;
  bool tabStop = true;
  // A borderless box exactly as tall as a line of its font.
  bool lineHeight = false;
  // Reads left to right on a mirrored form too (addresses, untranslated
  // text).
  bool leftToRight = false;
  wchar_t passwordChar = L'*';
};

class Edit : public Control {
 public:
  Edit(Form& form, Control* parent, const Bounds& bounds, EditOptions options = {});
  ~Edit() override;

  // A memo's lines, joined with line breaks.
  void SetLines(const std::vector<std::wstring>& lines);

  std::function<void(wchar_t& key)> OnKeyPress;

 private:
  bool lineHeight_;

  std::optional<SIZE> MeasuredSize(int dpi) const override;

  static LRESULT CALLBACK KeyHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                  DWORD_PTR self);
};

}  // namespace trevalle::ui
