#include "dialogs/ui/button.h"

#include "dialogs/ui/form.h"

namespace trevalle::ui {

Button::Button(Form& form, Control* parent, const Bounds& bounds, const std::wstring& caption)
    : Control(form, parent, bounds, {L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP}) {
  SetText(caption);
}

void Button::SetDefault() { OwnerForm().SetDefaultButton(this); }
void Button::SetCancel() { OwnerForm().SetCancelButton(this); }

void Button::Click() {
  if (modalResult_ != mrNone) OwnerForm().SetModalResult(modalResult_);
  if (OnClick) OnClick();
}

void Button::Command(WORD code) {
  if (code == BN_CLICKED) Click();
}

}  // namespace trevalle::ui
