#include "dialogs/ui/panel.h"

#include "dialogs/ui/form.h"

namespace trevalle::ui {

Panel::Panel(Form& form, Control* parent, const Bounds& bounds, PanelOptions options)
    : Control(form, parent, bounds,
              {L"STATIC", SS_LEFT, static_cast<DWORD>(options.loweredBevel ? WS_EX_STATICEDGE : 0)}),
      options_(options) {}

Bounds Panel::GetBounds() const {
  Bounds bounds = Control::GetBounds();
  if (options_.alignBottom) {
    const Form& form = OwnerForm();
    bounds = {0, form.ClientHeight() - bounds.height, form.ClientWidth(), bounds.height};
  }
  return bounds;
}

}  // namespace trevalle::ui
