#pragma once
#include "dialogs/ui/control.h"

namespace trevalle::ui {

class ProgressBar : public Control {
 public:
  ProgressBar(Form& form, Control* parent, const Bounds& bounds, int minimum = 0, int maximum = 100);

  int Position() const;
  void SetPosition(int position);
};

}  // namespace trevalle::ui
