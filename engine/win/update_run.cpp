// The update run: from CheckUpdate through the info file and the decision to
// its end, and what ends a run early in either phase.
#include "dialogs/win/message_window.h"
#include "dialogs/win/upgrade_question.h"
#include "engine/win/accepted_signing_time.h"
#include "engine/win/temp_files.h"
#include "engine/win/varnel.h"
#include "engine/win/varnel_links.h"
#include "utils/info_file.h"
#include "utils/version_decision.h"
#include "utils/win/app_paths.h"
#include "utils/win/application.h"
#include "utils/win/browser.h"
#include "utils/win/events.h"
#include "utils/win/folders.h"
#include "utils/win/signature_check.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::string BodyBytes(TkxStream* body) {
  if (!body) return {};
  std::string bytes(static_cast<std::size_t>(body->Size()), '\0');
  body->Seek(0);
  bytes.resize(body->Read(bytes.data(), bytes.size()));
  return bytes;
}

}  // namespace

bool TkxVarnel::CheckUpdate(bool CheckOnly) {
  wizardCaption_ = Application::Instance().Title();
  if (CheckOnly) checkOnly_ = true;
  aborted_ = false;
  startedByTimer_ = false;
  if (!IsBusy()) {
    SetInfoFileMode(true);
    URL = InfoFileURL;
    OutputFileName.clear();
    Read();
  }
  if (CheckOnly) {
    struct ClearCheckOnly {
      bool& flag;
      ~ClearCheckOnly() { flag = false; }
    } clear{checkOnly_};
    WaitForEvent(doneEvent_, 0, true);
  }
  checkOnly_ = false;
  return upgradeAvailable_;
}

void TkxVarnel::SetInfoFileMode(bool value) {
  infoFileMode_ = value;
  TransferCacheOptions = CacheOptions;
  if (value) TransferCacheOptions.insert(TkxCacheOption::coPragmaNoCache);
}

void TkxVarnel::HandleTransferComplete(TkxStream* DataStream) {
  if (infoFileMode_) {
    InfoFileReceived(DataStream);
  } else {
    FileDownloaded();
  }
}

void TkxVarnel::InfoFileReceived(TkxStream* body) {
  // The info file is single-byte text in the system code page; the
  // signature covers the bytes as they arrived.
  const std::string bytes = BodyBytes(body);
  const std::string text = Narrow(WidenAnsi(bytes));
  if (RequireSignature) {
    VerifiedInfoFile verified = VerifyInfoFileWithKeyText(bytes, text, UpdatePublicKey);
    if (!verified.ok() || !AcceptSigningTime(verified)) {
      RefuseRelease(verified.reason);
      return;
    }
    signedFiles_ = std::move(verified.files);
  }
  ProcessInfoFile(text);
}

bool TkxVarnel::AcceptSigningTime(VerifiedInfoFile& verified) {
  const AcceptedSigningTime accepted(AppExeFileName(), InfoFileURL);
  const std::optional<SigningTime> newest = accepted.Newest();
  static_cast<Verification&>(verified) = CheckNotReplayed(verified.signedAt, newest);
  if (!verified.ok()) return false;
  // Without the record an older info file could be served again next
  // time: not accepted either, as long as it cannot be kept.
  if (verified.signedAt && verified.signedAt != newest) {
    if (const auto error = accepted.Remember(*verified.signedAt)) {
      verified.failure = VerificationFailure::replayed;
      verified.reason = "the signing time of the info file cannot be kept: " + *error;
      return false;
    }
  }
  return true;
}

void TkxVarnel::RefuseRelease(const std::string& reason) {
  if (OnVerificationFailed) OnVerificationFailed(*this, reason);
  EndUntrustedRun(GetText(txVerificationFailed));
}

void TkxVarnel::RefuseServer(const std::string& reason) {
  if (OnServerNotTrusted) OnServerNotTrusted(*this, URL, reason);
  const std::wstring server = ShowHostURLonError ? L"https://" + Widen(URLHostName()) + L": " : L"";
  EndUntrustedRun(GetText(txVerificationFailed) + L"\n\n" + server + Widen(reason));
}

void TkxVarnel::EndUntrustedRun(const std::wstring& notice) {
  if (infoFileMode_) {
    upgradeAvailable_ = false;
    SignalEvent(doneEvent_);
  } else {
    AbortUpgrade();
  }
  if (ShowMessages.Contains(mVerificationFailed)) ShowNotice(notice, ikError);
}

void TkxVarnel::ProcessInfoFile(const std::string& text) {
  BuildFileList(text, files_);
  if (IsReleaseAvailable(IsNewerVersion(text, Version(), Today()), files_)) {
    upgradeAvailable_ = true;
    const std::string message = ReadUpgradeMessage(text);
    upgradeMethod_ = ReadUpgradeMethod(text);
    if (OnBeginUpgrade) OnBeginUpgrade(*this, message, upgradeMethod_, files_, upgradeAvailable_);
    if (!checkOnly_) {
      if (!upgradeAvailable_) {
        LaterUpgrade();
      } else if (ShowMessages.Contains(mAskUpgrade) &&
                 !ShowUpgradeQuestion(Widen(message), AutoClose, AutoCloseDelay)) {
        LaterUpgrade();
      } else if (upgradeMethod_ == umRedirectToURL) {
        // The whole first line, target and all, as the publisher wrote it.
        OpenURL(files_[0], true);
      } else {
        DownloadNextFile(true);
      }
    }
  } else {
    Raise(OnNoUpdateAvailable);
    if (!startedByTimer_ && ShowMessages.Contains(mNoUpdateAvailable)) {
      ShowNotice(GetText(txNoNewerVersion), ikInformation);
    }
  }
  SignalEvent(doneEvent_);
}

void TkxVarnel::LaterUpgrade() { Raise(OnLaterUpgrade); }

void TkxVarnel::HandleHTTPStatusError(std::int32_t StatusCode) {
  if (!infoFileMode_) {
    LostFile(StatusCode);
    return;
  }
  SignalEvent(doneEvent_);
  Raise(OnNoInfoFile);
  if (ShowMessages.Contains(mNoInfoFile)) ShowNotice(GetText(txNoInfoFile), ikError);
}

void TkxVarnel::HandleNoResponse() {
  if (OnHostUnreachable) OnHostUnreachable(*this, URL, URLHostName());
  if (startedByTimer_) {
    // The automatic check tries again after AutoCheckDelay, without a notice.
    autoCheckFired_ = false;
    UpdateAutoCheckTimer();
  } else if (ShowMessages.Contains(mHostUnreachable)) {
    const std::wstring host = ShowHostURLonError ? L"http://" + Widen(URLHostName()) : L" Update Server ";
    ShowNotice(FormatText(txHostUnreachable, {host}), ikError);
  }
  StopTransfer();
}

void TkxVarnel::HandleSecurityFailure(const std::string& Reason) { RefuseServer(Reason); }

void TkxVarnel::HandleConnectionBroken() {
  Raise(OnConnLost);
  if (ShowMessages.Contains(mConnLost)) ShowNotice(GetText(txConnectionLost), ikError);
  StopTransfer();
}

void TkxVarnel::HandlePasswordRequired(const std::string& Realm, bool& TryAgain) {
  if (OnPasswordRequest) OnPasswordRequest(*this, Realm, TryAgain);
  if (!TryAgain && ShowMessages.Contains(mPasswordRequest)) TryAgain = ShowPasswordDialog(*passwordLink_);
  if (!TryAgain) AbortUpgrade();
}

void TkxVarnel::StopTransfer() {
  SignalEvent(doneEvent_);
  Abort(false, false);
  if (WizardForm()) FreeWizard();
}

void TkxVarnel::AbortUpgrade() {
  aborted_ = true;
  StopTransfer();
  DeleteTempFiles(GetTempFolder(), SwapletFileName());
  // Checked files beside their targets: no later hand-off may list them.
  verifiedFiles_.DeleteAll();
  Raise(OnAborted);
}

void TkxVarnel::HandleTransferAborted() {
  // AbortUpgrade only asks the transfer to stop: the file it was writing
  // can be deleted once it has let go of it. A partial pending executable
  // left in the temporary folder would be installed by the next Swaplet.
  if (aborted_) DeleteTempFiles(GetTempFolder(), SwapletFileName());
}

void TkxVarnel::ShowNotice(const std::wstring& text, int iconKind) const {
  ShowMessageWindow(text, iconKind, AutoClose, AutoCloseDelay);
}

void TkxVarnel::Raise(const TNotifyEvent& event) {
  if (event) event(*this);
}

}  // namespace trevalle::win
