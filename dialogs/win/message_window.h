#pragma once
// The notice window: one text, one system icon and a "Close" button, for
// every error and information message of the update.
#include <string>

#include "dialogs/ui/button.h"
#include "dialogs/win/message_form.h"

namespace trevalle::win {

// The icon kinds are the message-box icon flags.
enum IconKind : int {
  ikError = 16,        // MB_ICONHAND
  ikQuestion = 32,     // MB_ICONQUESTION
  ikWarning = 48,      // MB_ICONEXCLAMATION
  ikInformation = 64,  // MB_ICONASTERISK
};

class MessageWindowForm : public MessageForm {
 public:
  MessageWindowForm();

  void ShowText(const std::wstring& text, int iconKind, bool autoClose, int delayMs);

  ui::Button& CloseBtn;
};

void ShowMessageWindow(const std::wstring& text, int iconKind, bool autoClose, int delayMs);

// ShowMessageWindow with the localised text of `key`.
void ShowTextMessage(int key, int iconKind, bool autoClose, int delayMs);

}  // namespace trevalle::win
