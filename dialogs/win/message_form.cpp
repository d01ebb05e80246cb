#include "dialogs/win/message_form.h"

#include "dialogs/win/texts.h"
#include "utils/win/application.h"

namespace trevalle::win {
namespace {

constexpr int kClientWidth = 318;
constexpr int kClientHeight = 140;
constexpr int kTextLeft = 45;
// The message keeps this distance from the right edge (the design's 11 px
// from the outer edge less a 3 px dialog frame on each side).
constexpr int kTextRightMargin = 5;

}  // namespace

std::wstring SetApart(const std::wstring& text) { return text.empty() ? text : L"\n" + text + L"\n"; }

MessageForm::MessageForm()
    : ui::Form({.clientWidth = kClientWidth,
                 .clientHeight = kClientHeight,
                 .font = TextsDialogFont(),
                 .topmost = true,
                 .rightToLeft = TextsReadRightToLeft()}),
      BottomPanel(Add<ui::Panel>(nullptr, ui::Bounds{0, 0, 0, 44}, ui::PanelOptions{.alignBottom = true})),
      Label1(Add<ui::Label>(nullptr, ui::Bounds{kTextLeft, 5, 0, 0}, ui::LabelOptions{.wordWrap = true})),
      Icon(Add<ui::Image>(nullptr, ui::Bounds{7, 5, 32, 32})),
      timer_(*this, AutoCloseCountdown::kTickMs, [this] { Tick(); }) {
  // Above every other window, whether or not the wizard stays on top.
  OnShow = [this] { SetStayOnTop(true); };
  OnClose = [](ui::CloseAction& action) { action = ui::CloseAction::Free; };
}

void MessageForm::Prepare(const std::wstring& text, bool autoClose, int delayMs) {
  Label1.SetWidth(ClientWidth() - kTextLeft - kTextRightMargin);
  Label1.SetText(text);
  SetCaption(Application::Instance().Title());
  SetClientHeight(Label1.Top() + Label1.Height() + BottomPanel.Height());
  if (autoClose) {
    closeDelay_ = delayMs;
    countdown_.emplace(closeDelay_);
    timer_.SetEnabled(true);
  }
}

void MessageForm::Tick() {
  if (!countdown_ || !countdown_->Tick()) return;
  timer_.SetEnabled(false);
  Expired();
}

}  // namespace trevalle::win
