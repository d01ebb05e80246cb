#include "dialogs/ui/bevel.h"

namespace trevalle::ui {

Bevel::Bevel(Form& form, Control* parent, const Bounds& bounds)
    : Control(form, parent, {bounds.left, bounds.top, bounds.width, 2}, {L"STATIC", SS_ETCHEDHORZ}) {}

}  // namespace trevalle::ui
