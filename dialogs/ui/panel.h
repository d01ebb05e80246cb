#pragma once
// A plain area that carries other controls: optionally aligned to the
// bottom of the form (full width, its own height), optionally framed by a
// one-pixel lowered bevel.
#include "dialogs/ui/control.h"

namespace trevalle::ui {

struct PanelOptions {
  bool alignBottom = false;
  bool loweredBevel = false;
};

class Panel : public Control {
 public:
  Panel(Form& form, Control* parent, const Bounds& bounds, PanelOptions options = {});

  Bounds GetBounds() const override;

  // Lies under the other controls, which are placed on it.
  bool Background() const override { return true; }

 private:
  PanelOptions options_;
};

}  // namespace trevalle::ui
