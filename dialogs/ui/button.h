#pragma once
// A push button. The default button answers Enter, the cancel button Esc;
// a button with a modal result ends its modal form with that result. A
// caption too long for the button widens it to the left, its right edge
// staying where it was.
#include <functional>

#include "dialogs/ui/control.h"
#include "dialogs/ui/modal_result.h"

namespace trevalle::ui {

class Button : public Control {
 public:
  Button(Form& form, Control* parent, const Bounds& bounds, const std::wstring& caption = {});

  void SetDefault();
  void SetCancel();
  void SetModalResult(int result) { modalResult_ = result; }

  // What a click does, keyboard or mouse: set the form's modal result, then
  // run OnClick.
  void Click();
  std::function<void()> OnClick;

  RECT DeviceRect(int dpi) const override;

 private:
  void Command(WORD code) override;
  void TextChanged() override { ApplyLayout(); }

  int modalResult_ = mrNone;
};

}  // namespace trevalle::ui
