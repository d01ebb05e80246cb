#pragma once
// A framed group with a caption; its child controls are placed relative to
// it and hide with it.
#include "dialogs/ui/control.h"

namespace trevalle::ui {

class GroupBox : public Control {
 public:
  GroupBox(Form& form, Control* parent, const Bounds& bounds, const std::wstring& caption = {});

  // Lies under the other controls, which are placed on it.
  bool Background() const override { return true; }
};

}  // namespace trevalle::ui
