#include "dialogs/ui/group_box.h"

namespace trevalle::ui {

GroupBox::GroupBox(Form& form, Control* parent, const Bounds& bounds, const std::wstring& caption)
    : Control(form, parent, bounds, {L"BUTTON", BS_GROUPBOX}) {
  SetText(caption);
}

}  // namespace trevalle::ui
