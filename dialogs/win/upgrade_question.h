#pragma once
// The question whether to download a newer release now or later.
#include <string>

#include "dialogs/ui/button.h"
#include "dialogs/win/message_form.h"

namespace trevalle::win {

class UpgradeQuestionForm : public MessageForm {
 public:
  UpgradeQuestionForm();

  // Fills the window for `upgradeMessage` and shows it modally; true when
  // the user accepted.
  bool Ask(const std::wstring& upgradeMessage, bool autoClose, int delayMs);

  ui::Button& YesBtn;
  ui::Button& LaterBtn;

 private:
  void Expired() override;
};

// True when the user chose to update now; the close box, Esc, "Later" and
// the auto-close all decline.
bool ShowUpgradeQuestion(const std::wstring& upgradeMessage, bool autoClose, int delayMs);

}  // namespace trevalle::win
