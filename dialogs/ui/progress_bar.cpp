#include "dialogs/ui/progress_bar.h"

#include <commctrl.h>

namespace trevalle::ui {

ProgressBar::ProgressBar(Form& form, Control* parent, const Bounds& bounds, int minimum, int maximum)
    : Control(form, parent, bounds, {PROGRESS_CLASSW, 0}) {
  SendMessageW(Handle(), PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
}

int ProgressBar::Position() const { return static_cast<int>(SendMessageW(Handle(), PBM_GETPOS, 0, 0)); }

void ProgressBar::SetPosition(int position) { SendMessageW(Handle(), PBM_SETPOS, static_cast<WPARAM>(position), 0); }

}  // namespace trevalle::ui
