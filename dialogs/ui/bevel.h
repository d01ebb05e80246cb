#pragma once
// An etched line along the top edge of its bounds, to set a row of buttons
// apart.
#include "dialogs/ui/control.h"

namespace trevalle::ui {

class Bevel : public Control {
 public:
  Bevel(Form& form, Control* parent, const Bounds& bounds);

  // Lies under the other controls, which are placed on it.
  bool Background() const override { return true; }
};

}  // namespace trevalle::ui
