#include "dialogs/win/password_dialog.h"

#include <algorithm>

#include "dialogs/ui/form_registry.h"
#include "dialogs/win/dialog_resource_ids.h"
#include "utils/url.h"
#include "dialogs/win/texts.h"
#include "utils/win/wide.h"
#include "utils/win/this_module.h"

namespace trevalle::win {
namespace {

constexpr int kTextLeft = 45;
constexpr int kTextRightMargin = 18;
constexpr int kEditsLeft = 122;
constexpr int kEditsRight = 279;
constexpr int kLabelGap = 6;

}  // namespace

PasswordForm::PasswordForm(PasswordTarget& engine)
    : ui::Form({.clientWidth = 297, .clientHeight = 141, .font = TextsDialogFont(), .rightToLeft = TextsReadRightToLeft()}),
      Label1(Add<ui::Label>(nullptr, ui::Bounds{kTextLeft, 5, 246, 0}, ui::LabelOptions{.wordWrap = true})),
      Image1(Add<ui::Image>(nullptr, ui::Bounds{7, 5, 32, 32})),
      BottomPanel(Add<ui::Panel>(nullptr, ui::Bounds{0, 0, 0, 98}, ui::PanelOptions{.alignBottom = true})),
      UsernameLab(Add<ui::Label>(&BottomPanel, ui::Bounds{kTextLeft, 14, 0, 0})),
      PasswordLab(Add<ui::Label>(&BottomPanel, ui::Bounds{kTextLeft, 38, 0, 0})),
      UsernameEdit(Add<ui::Edit>(&BottomPanel, ui::Bounds{kEditsLeft, 10, kEditsRight - kEditsLeft, 21})),
      PasswordEdit(Add<ui::Edit>(&BottomPanel, ui::Bounds{kEditsLeft, 34, kEditsRight - kEditsLeft, 21},
                                 ui::EditOptions{.kind = ui::EditOptions::Kind::Password})),
      OKBtn(Add<ui::Button>(&BottomPanel, ui::Bounds{114, 68, 75, 23})),
      CancelBtn(Add<ui::Button>(&BottomPanel, ui::Bounds{204, 68, 75, 23})),
      engine_(engine) {
  Image1.SetIcon(ThisModule(), TREVALLE_ICO_PASSWORD);
  OKBtn.SetDefault();
  OKBtn.KeepBefore(CancelBtn);
  OKBtn.SetModalResult(ui::mrOk);
  OKBtn.OnClick = [this] { engine_.SetCredentials(Narrow(UsernameEdit.Text()), Narrow(PasswordEdit.Text())); };
  CancelBtn.SetCancel();
  CancelBtn.SetModalResult(ui::mrCancel);
  OnClose = [](ui::CloseAction& action) { action = ui::CloseAction::Free; };
}

bool PasswordForm::Ask() {
  Label1.SetWidth(ClientWidth() - kTextLeft - kTextRightMargin);
  Label1.SetText(FormatText(txPasswordProtected, {Widen(FileNameFromURL(engine_.URL()))}));
  SetCaption(GetText(txEnterPassword));
  UsernameLab.SetText(GetText(txUserName));
  PasswordLab.SetText(GetText(txPassword));
  OKBtn.SetText(GetText(txOk));
  CancelBtn.SetText(GetText(txCancel));
  FitEditsBesideLabels();
  UsernameEdit.SetText(Widen(engine_.HTTPUsername()));
  SetClientHeight(Label1.Top() + Label1.Height() + BottomPanel.Height());
  return ShowModal() == ui::mrOk;
}

// A caption longer than the room before the boxes moves them right rather
// than running under them.
void PasswordForm::FitEditsBesideLabels() {
  const int labelsRight = kTextLeft + std::max(UsernameLab.Width(), PasswordLab.Width()) + kLabelGap;
  const int left = std::max(kEditsLeft, labelsRight);
  for (ui::Edit* edit : {&UsernameEdit, &PasswordEdit}) {
    edit->SetBounds({left, edit->Top(), kEditsRight - left, edit->Height()});
  }
}

bool ShowPasswordDialog(PasswordTarget& engine) { return ui::CreateForm<PasswordForm>(engine).Ask(); }

}  // namespace trevalle::win
