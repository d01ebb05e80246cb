#pragma once
// How the engine answers the windows that call back into it: the download
// wizard (abort, the wait for it to close) and the password window.
#include "engine/win/varnel.h"

namespace trevalle::win {

class TkxVarnel::WizardLink : public WizardEngine {
 public:
  explicit WizardLink(TkxVarnel& engine) : engine_(engine) {}
  void UserAbort() override { engine_.AbortUpgrade(); }
  void AbortQuestion(bool open) override {
    if (open) {
      engine_.run_.AbortQuestionOpened();
    } else {
      engine_.AbortQuestionClosed();
    }
  }
  HANDLE WaitEvent() const override {
    return engine_.doneEvent_ == INVALID_HANDLE_VALUE ? nullptr : engine_.doneEvent_;
  }

 private:
  TkxVarnel& engine_;
};

class TkxVarnel::PasswordLink : public PasswordTarget {
 public:
  explicit PasswordLink(TkxVarnel& engine) : engine_(engine) {}
  std::string URL() const override { return engine_.URL; }
  std::string HTTPUsername() const override { return engine_.HTTPUsername; }
  void SetCredentials(std::string username, std::string password) override {
    engine_.HTTPUsername = std::move(username);
    engine_.HTTPPassword = std::move(password);
  }

 private:
  TkxVarnel& engine_;
};

}  // namespace trevalle::win
