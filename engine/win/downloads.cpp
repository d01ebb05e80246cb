// The download phase of a run: each release file in list order to its
// pending name, the wizard's figures, and the end of the phase.
#include "dialogs/ui/thread_windows.h"
#include "dialogs/win/texts.h"
#include "engine/pending_name.h"
#include "engine/progress.h"
#include "engine/size_rule.h"
#include "engine/win/varnel.h"
#include "engine/win/varnel_links.h"
#include "handoff/local_path.h"
#include "http/outcome.h"
#include "utils/url.h"
#include "utils/win/app_paths.h"
#include "utils/win/application.h"
#include "utils/win/events.h"
#include "utils/win/file_times.h"
#include "utils/win/folders.h"
#include "utils/win/signature_check.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// The lost-file question with the system's reason below its first
// paragraph, before the question itself.
std::wstring WithReason(const std::wstring& question, const std::wstring& reason) {
  const std::size_t paragraph = question.find(L"\n\n");
  if (paragraph == std::wstring::npos) return question + L"\n\n" + reason;
  return question.substr(0, paragraph) + L"\n" + reason + question.substr(paragraph);
}

std::wstring MainWindowCaption() {
  HWND main = Application::Instance().MainWindow();
  if (!main) return {};
  std::wstring caption(static_cast<std::size_t>(GetWindowTextLengthW(main)) + 1, L'\0');
  caption.resize(static_cast<std::size_t>(GetWindowTextW(main, caption.data(), static_cast<int>(caption.size()))));
  return caption;
}

// Where a file line's file goes (handoff/local_path.h, the rule Swaplet
// checks it by), with the folders of that place made.
std::string LocalPathOf(const std::string& url, const std::string& target) {
  std::string local;
  std::string scratch;
  hand_off::LocalPathOf(url, target, HandOffFolder(), GetSpecialFolder, local, scratch);
  CreateFolderChain(local);
  return local;
}

}  // namespace

void TkxVarnel::DownloadNextFile(bool First) {
  if (First) {
    SetInfoFileMode(false);
    run_.MoveTo(RunStage::kDownloading);
    currentIndex_ = 0;
    skippedFiles_ = 0;
    verifiedFiles_.Clear();
    if (std::optional<std::wstring> failure = TakeHandOffFolder()) {
      // Told first: the cancel that ends the run is not the user's.
      ReportFailedUpdate(*failure);
      CancelRun(UpdateRun::PendingFiles::kKeep);
      return;
    }
    BeginPendingRelease();
    if (Wizard.Enabled) {
      wizardCaption_ = MainWindowCaption() + L" Updater";
      ShowWizard(*wizardLink_,
                 WizardSettings{Wizard.HideFileLocation, Wizard.StayOnTop,
                                static_cast<HBITMAP>(Wizard.Pic118x218.get())},
                 wizardCaption_);
    }
  } else {
    ++currentIndex_;
  }
  if (currentIndex_ >= files_.Count()) {
    run_.MoveTo(RunStage::kWaitingForRestart);
    FinishDownloads();
    return;
  }
  const std::string url = files_.NamePart(currentIndex_);
  if (DownloadWizardForm* wizard = WizardForm()) {
    wizard->FileURL.SetText(Widen(url));
    wizard->AllDownloading.SetText(FormatText(txDownloadingOf, {currentIndex_ + 1, files_.Count()}));
  }
  URL = url;
  currentPatch_.reset();
  const std::string target = files_.ValuePart(currentIndex_);
  const std::string local = LocalPathOf(url, target);
  // The queue file names the final place of every file that has a target.
  if (!target.empty()) files_.SetValuePart(currentIndex_, local);
  currentFile_ = PendingFileName(local);
  if (!FetchByContents(local)) FetchCurrentFile();
}

void TkxVarnel::FinishDownloads() {
  // The user is being asked whether to abort: the answer comes first.
  if (!run_.MayFinishDownloads()) return;
  const UpdateRun::Id run = run_.Current();
  if (DownloadWizardForm* wizard = WizardForm()) {
    ShowWizardCompleted(*wizard, skippedFiles_);
    // Until the user leaves the completion page; closing it through the
    // close box and confirming aborts the update instead, and so does the
    // program ending meanwhile (a WM_QUIT): nobody said OK.
    const bool left = WaitForEvent(doneEvent_, 0, true);
    if (!run_.Still(run, RunStage::kWaitingForRestart)) return;
    if (!left) {
      AbortUpgrade();
      return;
    }
  }
  run_.SetReleaseReady();
  bool restart = true;
  if (OnEndUpgrade) OnEndUpgrade(*this, restart);
  if (!run_.Still(run, RunStage::kWaitingForRestart)) return;
  if (restart) {
    RestartApplication("");
  } else {
    run_.End();
  }
}

void TkxVarnel::HandleResponseHeaders(std::int32_t StatusCode, std::int32_t ContentLength, double LastModified,
                                      bool& ContinueDownload) {
  signedBodySize_.reset();
  if (run_.In(RunStage::kChecking)) return;
  // A file of a run that has ended is not written.
  if (!run_.In(RunStage::kDownloading)) {
    ContinueDownload = false;
    return;
  }
  const FileDigest* digest = RequireSignature && IsBodyStatus(StatusCode) ? SignedDigestOfCurrentFetch() : nullptr;
  if (digest) signedBodySize_ = digest->size;
  const UpdateRun::Id run = run_.Current();
  currentFileTime_ = LastModified;
  if (DownloadWizardForm* wizard = WizardForm()) {
    wizard->LFileSize.SetText(FormatText(txFileSize, {ContentLength / 1024.0}));
  }
  // The file goes on after a break: it was offered, and accepted, once.
  if (!run_.Resume().FirstRequest()) return;
  // A patch's size says nothing about the installed file.
  if (MiscFilesUpgrade == mfuOnlyIfSizeDifferent && !currentPatch_) {
    const std::string local(WithoutPendingSuffix(currentFile_));
    std::optional<std::int64_t> localSize;
    if (GetFileAttributesW(Widen(local).c_str()) != INVALID_FILE_ATTRIBUTES) localSize = GetFileSize64(local);
    ContinueDownload = ContinueDownloadBySize(
        {MiscFilesUpgrade, ContentLength, static_cast<std::size_t>(files_.Count()), local, AppExePath(), localSize});
  }
  if (OnFileStart) OnFileStart(*this, URL, ContentLength, LastModified, ContinueDownload);
  if (!run_.Still(run, RunStage::kDownloading)) {
    ContinueDownload = false;
  } else if (ContinueDownload) {
    run_.NoteWrittenFile(currentFile_);
  }
}

void TkxVarnel::HandleReceiveProgress(std::int32_t FileSize, std::int32_t BytesRead, std::int32_t ElapsedTime,
                                      std::int32_t EstimatedTimeLeft, std::uint8_t PercentsDone,
                                      float TransferRate) {
  if (!run_.In(RunStage::kDownloading)) return;
  // A server that sends more than the signed size fills no disk: one byte
  // more is a file that does not verify.
  if (signedBodySize_ && BytesRead >= 0 && static_cast<std::uint64_t>(BytesRead) > *signedBodySize_) {
    RefuseRelease("the release file " + URL + " runs past its signed size of " + std::to_string(*signedBodySize_) +
                  " bytes");
    return;
  }
  const std::uint8_t total = TotalPercentsDone(PercentsDone, currentIndex_, files_.Count());
  if (OnProgress) {
    OnProgress(*this, URL, FileSize, BytesRead, ElapsedTime, EstimatedTimeLeft, PercentsDone, total, TransferRate);
  }
  if (DownloadWizardForm* wizard = WizardForm()) {
    const TimeLeft left = SplitTimeLeft(EstimatedTimeLeft);
    wizard->ShowProgress({PercentsDone, total, TransferRate, left.hours, left.minutes, left.seconds});
  }
}

void TkxVarnel::FileDownloaded() {
  // The server's time, as far as the file system's two-second form holds it.
  if (currentFileTime_ != 0) SetFileTimes(currentFile_, currentFileTime_, currentFileTime_, -1);
  if (currentPatch_) {
    PatchDownloaded();
    return;
  }
  if (RequireSignature && !ReceivedFileVerifies()) return;
  FileReady();
}

void TkxVarnel::FileReady() {
  const UpdateRun::Id run = run_.Current();
  if (OnFileDone) OnFileDone(*this, currentFile_);
  if (run_.Still(run, RunStage::kDownloading)) DownloadNextFile(false);
}

bool TkxVarnel::ReceivedFileVerifies() {
  const Verification check = VerifyReceivedFile(signedFiles_, URL, currentFile_);
  if (check.ok()) {
    verifiedFiles_.Add(currentFile_);
    return true;
  }
  DeleteFileW(Widen(currentFile_).c_str());
  RefuseRelease(check.reason);
  return false;
}

void TkxVarnel::HandleTransferDeclined() {
  if (run_.In(RunStage::kDownloading)) DownloadNextFile(false);
}

void TkxVarnel::HandleOutputFileError(const std::string& FileName, std::int32_t ErrorCode,
                                      const std::string& Reason) {
  if (!run_.In(RunStage::kDownloading)) return;
  if (currentPatch_) {
    FallBackToWholeFile("the patch cannot be written: " + Reason);
    return;
  }
  // Named by the place it was meant for, with the system's reason.
  const std::string target(WithoutPendingSuffix(FileName));
  if (OnFileNotWritable) OnFileNotWritable(*this, target, Reason);
  if (!run_.In(RunStage::kDownloading)) return;
  const std::wstring text = WithReason(FormatText(txFileNotFound, {Widen(target)}), Widen(Reason));
  LostFile(ErrorCode, text, GetText(txError) + L" #" + Widen(std::to_string(ErrorCode)));
}

void TkxVarnel::LostFile(std::int32_t ErrorCode, const std::wstring& text, const std::wstring& caption) {
  const UpdateRun::Id run = run_.Current();
  bool continueUpgrade = false;
  if (OnLostFile) OnLostFile(*this, URL, ErrorCode, continueUpgrade);
  if (ShowMessages.Contains(mLostFile) && run_.Still(run, RunStage::kDownloading)) {
    // Modal to every window of the program: the wizard behind it cannot
    // cancel, and the program cannot start another run, while it is open.
    const MessageBoxLook look = InReadingOrder(caption, MB_YESNO | MB_ICONWARNING | MB_SYSTEMMODAL);
    continueUpgrade = ui::ModalMessageBox(QuestionOwner(), text, look.caption, look.style) == IDYES;
  }
  // Cancelled meanwhile (by the event's handler, or while the question was
  // open): that cancel was the end of the run.
  if (!run_.Still(run, RunStage::kDownloading)) return;
  if (continueUpgrade) {
    DownloadNextFile(false);
  } else {
    AbortUpgrade();
  }
}

}  // namespace trevalle::win
