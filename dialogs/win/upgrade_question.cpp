#include "dialogs/win/upgrade_question.h"

#include "dialogs/ui/form_registry.h"
#include "dialogs/win/dialog_resource_ids.h"
#include "dialogs/win/texts.h"
#include "utils/win/application.h"
#include "utils/win/this_module.h"

namespace trevalle::win {

UpgradeQuestionForm::UpgradeQuestionForm()
    : YesBtn(Add<ui::Button>(&BottomPanel, ui::Bounds{62, 13, 75, 23}, L"Yes!")),
      LaterBtn(Add<ui::Button>(&BottomPanel, ui::Bounds{191, 13, 75, 23}, L"Later")) {
  YesBtn.SetDefault();
  YesBtn.KeepBefore(LaterBtn);
  YesBtn.SetModalResult(ui::mrYes);
  LaterBtn.SetCancel();
  LaterBtn.SetModalResult(ui::mrNo);
  Icon.SetIcon(ThisModule(), TREVALLE_ICO_UPGRADE_QUESTION);
}

bool UpgradeQuestionForm::Ask(const std::wstring& upgradeMessage, bool autoClose, int delayMs) {
  const std::wstring& title = Application::Instance().Title();
  YesBtn.SetText(GetText(txYes));
  LaterBtn.SetText(GetText(txLater));
  Prepare(FormatText(txNewerVersion, {title, SetApart(upgradeMessage)}), autoClose, delayMs);
  return ShowModal() == ui::mrYes;
}

void UpgradeQuestionForm::Expired() {
  SetModalResult(ui::mrNo);
  Close();
}

bool ShowUpgradeQuestion(const std::wstring& upgradeMessage, bool autoClose, int delayMs) {
  return ui::CreateForm<UpgradeQuestionForm>().Ask(upgradeMessage, autoClose, delayMs);
}

}  // namespace trevalle::win
