#include "dialogs/ui/timer.h"

#include <stdexcept>

#include "dialogs/ui/form.h"
#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::ui {

Timer::Timer(Form& form, UINT intervalMs, std::function<void()> onTimer)
    : form_(form), interval_(intervalMs), onTimer_(std::move(onTimer)) {
  static UINT_PTR nextId = 1;
  id_ = nextId++;
  form_.AddTimer(*this);
}

Timer::~Timer() {
  SetEnabled(false);
  form_.RemoveTimer(*this);
}

void Timer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  if (!enabled) {
    if (form_.Handle()) KillTimer(form_.Handle(), id_);
    enabled_ = false;
    return;
  }
  if (!SetTimer(form_.Handle(), id_, interval_, nullptr)) {
    throw std::runtime_error("Not enough timers available: " + win::Narrow(win::SystemErrorText()));
  }
  enabled_ = true;
}

void Timer::Fire() {
  if (enabled_ && onTimer_) onTimer_();
}

}  // namespace trevalle::ui
