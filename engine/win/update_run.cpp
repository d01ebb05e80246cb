// The update run: from CheckUpdate through the info file and the decision to
// its end, and what ends a run early in either phase.
#include "dialogs/win/message_window.h"
#include "dialogs/win/upgrade_question.h"
#include "engine/release_offer.h"
#include "engine/win/accepted_signing_time.h"
#include "engine/win/installation_record.h"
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
#include "utils/win/system_version.h"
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

bool TkxVarnel::CheckUpdate(bool CheckOnly) { return StartRun(CheckOnly, false); }

bool TkxVarnel::StartRun(bool checkOnly, bool startedByTimer) {
  // A run under way, or a transfer of the last one still stopping: nothing
  // starts and nothing of that run changes.
  if (run_.Busy() || IsBusy()) return upgradeAvailable_;
  wizardCaption_ = Application::Instance().Title();
  run_.Begin(checkOnly, startedByTimer);
  const std::optional<std::string> address = ChannelInfoFileAddress();
  if (!address) {
    EndWithoutInfoFile();
    return upgradeAvailable_;
  }
  SetInfoFileMode(true);
  URL = *address;
  OutputFileName.clear();
  Read();
  // The program ending meanwhile (a WM_QUIT) ends the check.
  if (checkOnly && !WaitForEvent(doneEvent_, 0, true) && run_.Busy()) AbortUpgrade();
  return upgradeAvailable_;
}

void TkxVarnel::SetInfoFileMode(bool value) {
  TransferCacheOptions = CacheOptions;
  if (value) TransferCacheOptions.insert(TkxCacheOption::coPragmaNoCache);
}

void TkxVarnel::HandleTransferComplete(TkxStream* DataStream) {
  if (run_.In(RunStage::kChecking)) {
    InfoFileReceived(DataStream);
  } else if (run_.In(RunStage::kDownloading)) {
    FileDownloaded();
  } else if (run_.Cancelled()) {
    // Completed in the moment the run was cancelled: nothing of it stays.
    DeleteRunFiles();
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
    // Swaplet checks the release again itself, from these very bytes.
    signedInfoFile_ = bytes;
    signedPatches_ = std::move(verified.patches);
    ProcessInfoFile(text, verified.controls);
    return;
  }
  Verification problem;
  const std::optional<ReleaseControls> controls = ReadReleaseControls(text, problem);
  if (!controls) {
    RefuseRelease(problem.reason);
    return;
  }
  ProcessInfoFile(text, *controls);
}

bool TkxVarnel::AcceptSigningTime(VerifiedInfoFile& verified) {
  // Each channel's info file has times of its own: URL is its address.
  const AcceptedSigningTime accepted(AppExeFileName(), URL);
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
  if (run_.In(RunStage::kChecking)) {
    upgradeAvailable_ = false;
    run_.End();
    SignalEvent(doneEvent_);
  } else {
    // Nothing of a release that is not trusted stays.
    CancelRun(UpdateRun::PendingFiles::kDelete);
  }
  if (ShowMessages.Contains(mVerificationFailed)) ShowNotice(notice, ikError);
}

void TkxVarnel::ProcessInfoFile(const std::string& text, const ReleaseControls& controls) {
  BuildFileList(text, files_);
  const VersionDecision version = DecideVersion(text, Version(), Today());
  const bool offered = IsReleaseAvailable(version.newer, files_) && IsOffered(controls, version.remote);
  // A handler of the notes may have ended the run.
  if (!run_.In(RunStage::kChecking)) {
    SignalEvent(doneEvent_);
    return;
  }
  if (offered) {
    upgradeAvailable_ = true;
    run_.MoveTo(RunStage::kAsking);
    const UpdateRun::Id run = run_.Current();
    const std::string message = ReadUpgradeMessage(text);
    upgradeMethod_ = ReadUpgradeMethod(text);
    if (OnBeginUpgrade) OnBeginUpgrade(*this, message, upgradeMethod_, files_, upgradeAvailable_);
    // Each step below goes on only while its run is still asking: an event
    // handler or the question may have cancelled it.
    if (!run_.Still(run, RunStage::kAsking) || run_.CheckOnly()) {
      if (run_.Still(run, RunStage::kAsking)) run_.End();
    } else if (!upgradeAvailable_) {
      LaterUpgrade();
    } else if (ShowMessages.Contains(mAskUpgrade) && !AskToUpgrade(message, controls, version.remote)) {
      if (run_.Still(run, RunStage::kAsking)) LaterUpgrade();
    } else if (!run_.Still(run, RunStage::kAsking)) {
      // Cancelled while the question was open.
    } else if (upgradeMethod_ == umRedirectToURL) {
      run_.End();
      // The whole first line, target and all, as the publisher wrote it.
      OpenURL(files_[0], true);
    } else {
      DownloadNextFile(true);
    }
  } else {
    Raise(OnNoUpdateAvailable);
    if (!run_.StartedByTimer() && ShowMessages.Contains(mNoUpdateAvailable)) {
      ShowNotice(GetText(txNoNewerVersion), ikInformation);
    }
    run_.End();
  }
  SignalEvent(doneEvent_);
}

bool TkxVarnel::IsOffered(const ReleaseControls& controls, const std::string& version) {
  const InstallationRecord record(AppExeFileName());
  OfferCase offer{.controls = controls,
                  .announcedVersion = version,
                  .machine = ReadRunningWindows(),
                  .ignoreRollout = IgnoreRollout,
                  .automaticCheck = run_.StartedByTimer()};
  // The identity is drawn only once a roll-out needs it.
  if (RolloutDecides(controls, IgnoreRollout)) {
    const InstallationRecord::Identity identity = record.ReadIdentity();
    offer.identity = identity.identity;
    if (identity.notKept) Note("the installation's identity cannot be kept: " + *identity.notKept);
  }
  if (offer.automaticCheck) offer.skippedVersion = record.SkippedVersion(Channel);
  const Offer decided = DecideOffer(offer);
  if (!decided.offered) Note(decided.note);
  return decided.offered;
}

bool TkxVarnel::AskToUpgrade(const std::string& message, const ReleaseControls& controls,
                             const std::string& version) {
  // A critical release waits for its answer: the question does not close
  // by itself. A skip holds for the automatic checks only, so it is offered
  // where there are some.
  const UpgradeAnswer answer = AskUpgradeQuestion({.message = Widen(message),
                                                   .offerSkip = !controls.critical && AutoCheck(),
                                                   .critical = controls.critical,
                                                   .autoClose = AutoClose && !controls.critical,
                                                   .delayMs = AutoCloseDelay});
  if (answer == UpgradeAnswer::skip) {
    const std::optional<std::string> error =
        InstallationRecord(AppExeFileName()).RememberSkippedVersion(Channel, version);
    Note(error ? "the skip of release " + version + " cannot be kept: " + *error
               : "the user skipped release " + version);
  }
  return answer == UpgradeAnswer::update;
}

void TkxVarnel::EndWithoutInfoFile() {
  SignalEvent(doneEvent_);
  Raise(OnNoInfoFile);
  if (ShowMessages.Contains(mNoInfoFile)) ShowNotice(GetText(txNoInfoFile), ikError);
  run_.End();
}

void TkxVarnel::Note(const std::string& note) {
  if (OnReleaseNote) OnReleaseNote(*this, note);
}

void TkxVarnel::LaterUpgrade() {
  run_.End();
  Raise(OnLaterUpgrade);
}

void TkxVarnel::HandleHTTPStatusError(std::int32_t StatusCode) {
  if (run_.In(RunStage::kDownloading) && currentPatch_) {
    FallBackToWholeFile("the server answered the patch with HTTP status " + std::to_string(StatusCode));
    return;
  }
  if (run_.In(RunStage::kDownloading)) {
    const std::wstring text = FormatText(txFileNotFound, {Widen(URLFileName())});
    LostFile(StatusCode, text, GetText(txError) + L" #" + Widen(std::to_string(StatusCode)));
    return;
  }
  if (run_.In(RunStage::kChecking)) EndWithoutInfoFile();
}

void TkxVarnel::HandleNoResponse() {
  if (!run_.In(RunStage::kChecking) && !run_.In(RunStage::kDownloading)) return;
  // The server gone while a broken file is tried again: one more break.
  if (run_.In(RunStage::kDownloading) && run_.Resume().Tries() > 0 && ResumeAfterBreak()) return;
  if (OnHostUnreachable) OnHostUnreachable(*this, URL, URLHostName());
  if (run_.StartedByTimer()) {
    // The automatic check tries again after AutoCheckDelay, without a notice.
    autoCheckFired_ = false;
    UpdateAutoCheckTimer();
  } else if (ShowMessages.Contains(mHostUnreachable)) {
    const std::wstring host = ShowHostURLonError ? L"http://" + Widen(URLHostName()) : L" Update Server ";
    ShowNotice(FormatText(txHostUnreachable, {host}), ikError);
  }
  StopTransfer();
}

void TkxVarnel::HandleSecurityFailure(const std::string& Reason) {
  if (run_.In(RunStage::kChecking) || run_.In(RunStage::kDownloading)) RefuseServer(Reason);
}

void TkxVarnel::HandleConnectionBroken() {
  if (!run_.In(RunStage::kChecking) && !run_.In(RunStage::kDownloading)) return;
  if (run_.In(RunStage::kDownloading) && ResumeAfterBreak()) return;
  Raise(OnConnLost);
  if (ShowMessages.Contains(mConnLost)) ShowNotice(GetText(txConnectionLost), ikError);
  StopTransfer();
}

void TkxVarnel::HandlePasswordRequired(const std::string& Realm, bool& TryAgain) {
  // A request of a run that has ended is not repeated.
  if (!run_.In(RunStage::kChecking) && !run_.In(RunStage::kDownloading)) return;
  const UpdateRun::Id run = run_.Current();
  const RunStage stage = run_.Stage();
  if (OnPasswordRequest) OnPasswordRequest(*this, Realm, TryAgain);
  if (!TryAgain && ShowMessages.Contains(mPasswordRequest) && run_.Still(run, stage)) {
    TryAgain = ShowPasswordDialog(*passwordLink_);
  }
  if (!run_.Still(run, stage)) {
    TryAgain = false;
  } else if (!TryAgain) {
    AbortUpgrade();
  }
}

void TkxVarnel::StopTransfer() {
  run_.End();
  KillTimer(timerWindow_.get(), kResumeTimer);
  SignalEvent(doneEvent_);
  Abort(false, false);
  if (WizardForm()) FreeWizard();
}

void TkxVarnel::AbortUpgrade() {
  // The pending files of a signed release wait for its next run; Swaplet
  // installs only what its queue names.
  CancelRun(RequireSignature ? UpdateRun::PendingFiles::kKeep : UpdateRun::PendingFiles::kDelete);
}

void TkxVarnel::CancelRun(UpdateRun::PendingFiles pendingFiles) {
  if (!run_.Cancel(pendingFiles)) {
    // No run to end: what an unfinished update left in the temporary folder
    // goes all the same.
    DeleteTempFiles(HandOffFolder(), SwapletFileName());
    return;
  }
  StopTransfer();
  DeleteRunFiles();
  Raise(OnAborted);
}

void TkxVarnel::DeleteRunFiles() {
  handOffFolder_.Release();
  if (run_.KeepsPendingFiles()) {
    DeleteFileW(Widen(SwapletFileName()).c_str());
    // Kept for the next run, which checks them again: no hand-off of
    // this one may list them.
    verifiedFiles_.Clear();
    return;
  }
  DeleteTempFiles(HandOffFolder(), SwapletFileName());
  for (const std::string& file : run_.WrittenFiles()) DeleteFileW(Widen(file).c_str());
  // Checked files beside their targets: no later hand-off may list them.
  verifiedFiles_.DeleteAll();
  pendingRelease_.Forget();
}

void TkxVarnel::HandleTransferAborted() {
  // AbortUpgrade only asks the transfer to stop: the file it was writing
  // can be deleted once it has let go of it. A partial pending executable
  // left in the temporary folder would be installed by the next Swaplet.
  if (run_.Cancelled() && !run_.Busy()) DeleteRunFiles();
}

HWND TkxVarnel::QuestionOwner() const {
  if (DownloadWizardForm* wizard = WizardForm()) return wizard->Handle();
  return Application::Instance().MainWindow();
}

void TkxVarnel::ShowNotice(const std::wstring& text, int iconKind) const {
  ShowMessageWindow(text, iconKind, AutoClose, AutoCloseDelay);
}

void TkxVarnel::Raise(const TNotifyEvent& event) {
  if (event) event(*this);
}

}  // namespace trevalle::win
