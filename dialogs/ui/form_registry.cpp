#include "dialogs/ui/form_registry.h"
#include "utils/win/this_module.h"

#include <algorithm>
#include <vector>

namespace trevalle::ui {
namespace {

constexpr UINT kFreeForms = WM_APP + 1;
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryMs = 50;

std::vector<std::unique_ptr<Form>>& AdoptedForms() {
  static std::vector<std::unique_ptr<Form>> forms;
  return forms;
}

std::vector<Form*>& FormsToFree() {
  static std::vector<Form*> forms;
  return forms;
}

// Frees the forms waiting for it, except those still inside one of their
// own handlers: they are tried again shortly.
void FreeWaitingForms(HWND window) {
  auto& waiting = FormsToFree();
  std::vector<Form*> busy;
  for (Form* form : std::exchange(waiting, {})) {
    if (form->Busy()) {
      busy.push_back(form);
    } else {
      std::erase_if(AdoptedForms(), [form](const auto& adopted) { return adopted.get() == form; });
    }
  }
  waiting = std::move(busy);
  if (waiting.empty()) {
    KillTimer(window, kRetryTimer);
  } else {
    SetTimer(window, kRetryTimer, kRetryMs, nullptr);
  }
}

LRESULT CALLBACK FreeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kFreeForms || (message == WM_TIMER && wParam == kRetryTimer)) {
    FreeWaitingForms(window);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// A message-only window whose messages free forms from any message loop,
// message boxes' included.
HWND FreeWindow() {
  static const HWND window = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FreeWindowProc;
    windowClass.hInstance = win::ThisModule();
    windowClass.lpszClassName = L"TrevalleFormRelease";
    RegisterClassExW(&windowClass);
    return CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                           windowClass.hInstance, nullptr);
  }();
  return window;
}

}  // namespace

void AdoptForm(std::unique_ptr<Form> form) { AdoptedForms().push_back(std::move(form)); }

void FreeLater(Form* form) {
  const auto& adopted = AdoptedForms();
  const bool owned = std::any_of(adopted.begin(), adopted.end(), [form](const auto& f) { return f.get() == form; });
  auto& waiting = FormsToFree();
  if (!owned || std::find(waiting.begin(), waiting.end(), form) != waiting.end()) return;
  waiting.push_back(form);
  PostMessageW(FreeWindow(), kFreeForms, 0, 0);
}

}  // namespace trevalle::ui
