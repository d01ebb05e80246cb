#pragma once
// Forms that belong to the application rather than to a caller: created
// here, they are freed by their close action (CloseAction::Free) once the
// message that closed them has been handled.
#include <memory>
#include <utility>

#include "dialogs/ui/form.h"

namespace trevalle::ui {

void AdoptForm(std::unique_ptr<Form> form);

template <typename T, typename... Args>
T& CreateForm(Args&&... args) {
  auto form = std::make_unique<T>(std::forward<Args>(args)...);
  T& created = *form;
  AdoptForm(std::move(form));
  return created;
}

// Frees an adopted form at the next message turn; nothing for others.
void FreeLater(Form* form);

}  // namespace trevalle::ui
