#pragma once
// What the upgrade question and the notice window share: an icon, a
// word-wrapped message that sizes the window, a bottom panel for the
// buttons, a place above all other windows, and an optional auto-close.
#include <optional>
#include <string>

#include "dialogs/auto_close.h"
#include "dialogs/ui/form.h"
#include "dialogs/ui/image.h"
#include "dialogs/ui/label.h"
#include "dialogs/ui/panel.h"
#include "dialogs/ui/timer.h"

namespace trevalle::win {

// `text` with a line break before and after it; empty stays empty.
std::wstring SetApart(const std::wstring& text);

class MessageForm : public ui::Form {
 public:
  static constexpr int kDefaultCloseDelayMs = 5000;

  ui::Panel& BottomPanel;
  ui::Label& Label1;
  ui::Image& Icon;

 protected:
  MessageForm();

  // Shows `text`, fits the window's height to it, titles the window with
  // the application's title and starts the auto-close count when asked.
  void Prepare(const std::wstring& text, bool autoClose, int delayMs);
  void StopAutoClose() { timer_.SetEnabled(false); }
  // The auto-close count has run out.
  virtual void Expired() { Close(); }

 private:
  void Tick();

  ui::Timer timer_;
  int closeDelay_ = kDefaultCloseDelayMs;
  std::optional<AutoCloseCountdown> countdown_;
};

}  // namespace trevalle::win
