#pragma once
// The engine side of the wizard and the password window, for tests that only
// show them: nothing happens on a cancel, and the address is a long one.
#include <string>

#include "dialogs/win/download_wizard.h"
#include "dialogs/win/password_dialog.h"

namespace trevalle::test {

class SampleEngine : public win::WizardEngine, public win::PasswordTarget {
 public:
  void UserAbort() override {}
  HANDLE WaitEvent() const override { return nullptr; }
  std::string URL() const override { return "http://updates.example/downloads/corpupdates/TrevalleSetup.zip"; }
  std::string HTTPUsername() const override { return "customer"; }
  void SetCredentials(std::string, std::string) override {}
};

}  // namespace trevalle::test
