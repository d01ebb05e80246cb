#pragma once
// The request for a user name and password when a file on the server is
// password protected.
#include <string>

#include "dialogs/ui/button.h"
#include "dialogs/ui/edit.h"
#include "dialogs/ui/form.h"
#include "dialogs/ui/image.h"
#include "dialogs/ui/label.h"
#include "dialogs/ui/panel.h"

namespace trevalle::win {

// What the password window reads from and writes into the engine (UTF-8).
class PasswordTarget {
 public:
  virtual ~PasswordTarget() = default;
  // The address being fetched.
  virtual std::string URL() const = 0;
  virtual std::string HTTPUsername() const = 0;
  // Sets HTTPUsername and HTTPPassword.
  virtual void SetCredentials(std::string username, std::string password) = 0;
};

class PasswordForm : public ui::Form {
 public:
  explicit PasswordForm(PasswordTarget& engine);

  // Fills the window and shows it modally; true when closed with OK.
  bool Ask();

  ui::Label& Label1;
  ui::Image& Image1;
  ui::Panel& BottomPanel;
  ui::Label& UsernameLab;
  ui::Label& PasswordLab;
  ui::Edit& UsernameEdit;
  ui::Edit& PasswordEdit;
  ui::Button& OKBtn;
  ui::Button& CancelBtn;

 private:
  void FitEditsBesideLabels();

  PasswordTarget& engine_;
};

bool ShowPasswordDialog(PasswordTarget& engine);

}  // namespace trevalle::win
