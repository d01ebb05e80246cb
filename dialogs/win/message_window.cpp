#include "dialogs/win/message_window.h"

#include "dialogs/ui/form_registry.h"
#include "dialogs/win/texts.h"

namespace trevalle::win {
namespace {

WORD SystemIconOf(int iconKind) {
  switch (iconKind) {
    case ikError: return LOWORD(IDI_HAND);
    case ikQuestion: return LOWORD(IDI_QUESTION);
    case ikWarning: return LOWORD(IDI_EXCLAMATION);
    case ikInformation: return LOWORD(IDI_ASTERISK);
    default: return LOWORD(IDI_APPLICATION);
  }
}

}  // namespace

MessageWindowForm::MessageWindowForm()
    : CloseBtn(Add<ui::Button>(&BottomPanel, ui::Bounds{125, 13, 75, 23}, L"Close")) {
  CloseBtn.SetCancel();
  CloseBtn.SetModalResult(ui::mrNo);
  CloseBtn.OnClick = [this] { StopAutoClose(); };
}

void MessageWindowForm::ShowText(const std::wstring& text, int iconKind, bool autoClose, int delayMs) {
  Icon.SetIcon(nullptr, SystemIconOf(iconKind));
  Prepare(SetApart(text), autoClose, delayMs);
  ShowModal();
}

void ShowMessageWindow(const std::wstring& text, int iconKind, bool autoClose, int delayMs) {
  ui::CreateForm<MessageWindowForm>().ShowText(text, iconKind, autoClose, delayMs);
}

void ShowTextMessage(int key, int iconKind, bool autoClose, int delayMs) {
  ShowMessageWindow(GetText(key), iconKind, autoClose, delayMs);
}

}  // namespace trevalle::win
