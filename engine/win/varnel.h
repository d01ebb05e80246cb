#pragma once
// TkxVarnel, the update engine: an HTTP component that fetches the info
// file, decides whether a newer release is out, asks, downloads its files
// under pending names while the wizard shows progress, and hands the swap
// over to Swaplet. Everything of it runs on the main thread; the transfers'
// notifications reach it there while their worker waits.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/win/download_wizard.h"
#include "dialogs/win/password_dialog.h"
#include "dialogs/win/texts.h"
#include "engine/update_run.h"
#include "engine/varnel_settings.h"
#include "engine/win/hand_off_folder.h"
#include "engine/win/pending_release_record.h"
#include "engine/win/swaplet_starter.h"
#include "engine/win/verified_files.h"
#include "http/win/custom_http.h"
#include "utils/info_file_verification.h"
#include "utils/release_controls.h"
#include "utils/signed_info_file.h"
#include "utils/string_list.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {

class TkxVarnel;

using TNotifyEvent = std::function<void(TkxVarnel& Sender)>;
using TKXBeginUpgradeEvent =
    std::function<void(TkxVarnel& Sender, const std::string& UpgradeMsg, TkvUpgradeMethod UpgradeMethod,
                       TkxStringList& Files, bool& CanUpgrade)>;
using TKXEndUpgradeEvent = std::function<void(TkxVarnel& Sender, bool& RestartImediately)>;
using TKXProgressEvent = std::function<void(
    TkxVarnel& Sender, const std::string& FileURL, std::int32_t FileSize, std::int32_t BytesRead,
    std::int32_t ElapsedTime, std::int32_t EstimatedTimeLeft, std::uint8_t PercentsDone,
    std::uint8_t TotalPercentsDone, float TransferRate)>;
using TKXFileStartEvent = std::function<void(TkxVarnel& Sender, const std::string& FileURL,
                                             std::int32_t FileSize, double FileTime, bool& CanUpgrade)>;
using TKXFileDoneEvent = std::function<void(TkxVarnel& Sender, const std::string& FileName)>;
using TKXHostUnreachableEvent =
    std::function<void(TkxVarnel& Sender, const std::string& URL, const std::string& Hostname)>;
using TKXLostFileEvent = std::function<void(TkxVarnel& Sender, const std::string& FileURL,
                                            std::int32_t ErrorCode, bool& ContinueUpgrade)>;
using TKXVerificationFailedEvent = std::function<void(TkxVarnel& Sender, const std::string& Reason)>;
using TKXUpdateFailedEvent = std::function<void(TkxVarnel& Sender, const std::string& Reason)>;
using TKXFileNotWritableEvent =
    std::function<void(TkxVarnel& Sender, const std::string& FileName, const std::string& Reason)>;
// A release file whose installed copy already has the signed contents: it
// is neither downloaded nor swapped (FileName: the installed file).
using TKXFileSkippedEvent =
    std::function<void(TkxVarnel& Sender, const std::string& FileURL, const std::string& FileName)>;
// A release file made from its installed copy and a signed patch, checked
// against the signed list (PatchSize: the bytes downloaded for it).
using TKXFilePatchedEvent = std::function<void(TkxVarnel& Sender, const std::string& FileURL,
                                               const std::string& PatchURL, std::int64_t PatchSize)>;
// A patch could not be used (Reason in words): the whole file comes instead.
using TKXPatchFailedEvent =
    std::function<void(TkxVarnel& Sender, const std::string& FileURL, const std::string& Reason)>;
// Why a newer release is not offered to this installation, or what became
// of it, in words for a log: "release 2.1 held back: ...", "... not
// offered: ...", "... skipped by the user", "the user skipped release 2.1".
using TKXReleaseNoteEvent = std::function<void(TkxVarnel& Sender, const std::string& Note)>;
using TKXServerNotTrustedEvent =
    std::function<void(TkxVarnel& Sender, const std::string& URL, const std::string& Reason)>;

// The download wizard's settings.
struct TkxVarnelWizard {
  bool Enabled = true;            // show the wizard during the downloads
  bool HideFileLocation = false;  // hide the address being fetched
  GdiObject Pic118x218;           // the side picture; none keeps the wizard's own
  LanguageSetting Language;       // language of every text of the engine
  bool StayOnTop = true;
};

class TkxVarnel : public TkxCustomHTTP, public TkxVarnelSettings {
 public:
  // Removes a Swaplet copy left from the last update and starts VersionDate
  // at today's date.
  TkxVarnel();
  ~TkxVarnel() override;

  // Called once the program has given the settings. When Swaplet's swap was
  // cut short, hands over to Swaplet to finish it (and closes the program);
  // after a swap that failed and was undone ("/updatefailed"), raises
  // OnUpdateFailed and shows the notice; otherwise raises OnAfterRestart
  // when the first argument is exactly RestartParams.
  void Loaded();

  // Starts an update run and returns at once; with CheckOnly it waits until
  // the info file has been read (windows keep working) and neither asks nor
  // downloads. The result is whether a newer release is available. While a
  // run is under way it starts nothing, leaves that run alone and returns
  // at once.
  bool CheckUpdate(bool CheckOnly);
  // Ends the run under way, once, from any stage: stops the transfer,
  // closes the wizard, deletes the run's pending files (and those of the
  // temporary folder) and raises OnAborted. With RequireSignature the
  // pending files of the release stay instead, in no queue, for its next
  // run to check and go on from. Without a run it only deletes the pending
  // files of the temporary folder.
  void AbortUpgrade();
  // Hands over to Swaplet and closes the program; empty Params mean
  // RestartParams followed by the method digit.
  void RestartApplication(const std::string& Params);

  // Checks by itself AutoCheckDelay ms after being switched on (once per run
  // of the program, while the computer is online).
  bool AutoCheck() const { return autoCheck_; }
  // Throws std::runtime_error "Not enough timers available" when the
  // system has no timer left.
  void SetAutoCheck(bool value);

  TkxVarnelWizard Wizard;

  TKXBeginUpgradeEvent OnBeginUpgrade;
  TKXEndUpgradeEvent OnEndUpgrade;
  TNotifyEvent OnLaterUpgrade;
  TKXProgressEvent OnProgress;
  TKXFileStartEvent OnFileStart;
  TKXFileDoneEvent OnFileDone;
  TKXFileSkippedEvent OnFileSkipped;
  TKXFilePatchedEvent OnFilePatched;
  TKXPatchFailedEvent OnPatchFailed;
  TNotifyEvent OnDoOwnCloseAppMethod;
  TNotifyEvent OnAfterRestart;
  TNotifyEvent OnAborted;
  TNotifyEvent OnConnLost;
  TKXHostUnreachableEvent OnHostUnreachable;
  TNotifyEvent OnNoUpdateAvailable;
  // Raised before OnNoUpdateAvailable when the info file announces a newer
  // release that this installation is not offered (a requirement the
  // machine does not meet, the staged roll-out, a version the user skipped),
  // and before OnLaterUpgrade when the user skips it in the question; also
  // when the installation's identity cannot be kept.
  TKXReleaseNoteEvent OnReleaseNote;
  TNotifyEvent OnNoInfoFile;
  // A release file the server does not have (ErrorCode: the HTTP status),
  // or whose pending file cannot be written (ErrorCode: the system's error
  // code).
  TKXLostFileEvent OnLostFile;
  // The pending file of a release file cannot be written beside its target
  // (FileName: the target; Reason: the system's). OnLostFile follows.
  TKXFileNotWritableEvent OnFileNotWritable;
  // The info file or a release file does not verify under UpdatePublicKey
  // (RequireSignature): the run ends, nothing of it is installed.
  TKXVerificationFailedEvent OnVerificationFailed;
  // The server of the info file or of a release file was refused for its
  // security: a certificate the system does not trust, or a secure address
  // redirected to a plain one (Reason: the system's). The run ends as for a
  // release that does not verify, and the same notice names the reason.
  TKXServerNotTrustedEvent OnServerNotTrusted;
  TkxHTTPPasswordRequestEvent OnPasswordRequest;  // the Sender is the engine
  // The update could not be installed and the program is unchanged: Swaplet
  // could not be started, or its swap failed and was undone. The reason is
  // the system's (the step, the file and the system's text for a swap).
  TKXUpdateFailedEvent OnUpdateFailed;

  // The name under which Swaplet is written out (the program's hand-off
  // folder + "Update " + the program's file name) and the caption of the
  // download wizard: set by the engines, shared by all of them.
  static const std::string& SwapletFileName() { return swapletFileName_; }
  static const std::wstring& WizardCaption() { return wizardCaption_; }

  // Replaces how Swaplet is started (tests).
  void SetSwapletStarter(std::unique_ptr<SwapletStarter> starter) { starter_ = std::move(starter); }

 protected:
  // The hidden timer window's messages: the auto-check timer and the
  // system's question whether the user may log off.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  class WizardLink;
  class PasswordLink;

  static double Today();
  void BindHandlers();
  void RemoveLeftOverSwaplet();
  void CreateTimerWindow();
  void UpdateAutoCheckTimer();
  void AutoCheckTimerFired();
  static LRESULT CALLBACK TimerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  // The update run.
  bool StartRun(bool checkOnly, bool startedByTimer);
  void SetInfoFileMode(bool value);
  void InfoFileReceived(TkxStream* body);
  void ProcessInfoFile(const std::string& text, const ReleaseControls& controls);
  // Whether the newer release announced as `version` is offered to this
  // installation (OnReleaseNote says why not).
  bool IsOffered(const ReleaseControls& controls, const std::string& version);
  // The upgrade question; true when the user takes the release now. A
  // skip is remembered for the channel.
  bool AskToUpgrade(const std::string& message, const ReleaseControls& controls, const std::string& version);
  // The channel's info-file address cannot be made (or the server has no
  // info file there): the run ends without one.
  void EndWithoutInfoFile();
  void Note(const std::string& note);
  // Whether a verified info file is no older than the newest this program
  // accepted from the channel's info-file address (and keeps its time as the newest); sets the
  // failure otherwise.
  bool AcceptSigningTime(VerifiedInfoFile& verified);
  // Raises OnVerificationFailed, ends the run (once downloads have begun,
  // as a cancel that deletes every pending file of it) and shows the notice.
  void RefuseRelease(const std::string& reason);
  // Ends the run without deleting anything and without an event: stops
  // the transfer and closes the wizard.
  void RefuseServer(const std::string& reason);
  // Ends a run whose info file, release file or server is not trusted, and
  // shows `notice` with mVerificationFailed.
  void EndUntrustedRun(const std::wstring& notice);
  void StopTransfer();
  // AbortUpgrade, with what becomes of the run's pending files.
  void CancelRun(UpdateRun::PendingFiles pendingFiles);
  // The owner of the run's questions: the wizard when it is shown.
  HWND QuestionOwner() const;
  void ShowNotice(const std::wstring& text, int iconKind) const;
  void Raise(const TNotifyEvent& event);
  void LaterUpgrade();

  // The HTTP component's notifications.
  void HandleResponseHeaders(std::int32_t StatusCode, std::int32_t ContentLength, double LastModified,
                             bool& ContinueDownload);
  void HandleReceiveProgress(std::int32_t FileSize, std::int32_t BytesRead, std::int32_t ElapsedTime,
                             std::int32_t EstimatedTimeLeft, std::uint8_t PercentsDone, float TransferRate);
  void HandleTransferComplete(TkxStream* DataStream);
  void HandleTransferDeclined();
  void HandleConnectionBroken();
  void HandleHTTPStatusError(std::int32_t StatusCode);
  void HandleNoResponse();
  void HandleSecurityFailure(const std::string& Reason);
  void HandlePasswordRequired(const std::string& Realm, bool& TryAgain);
  void HandleTransferAborted();
  void HandleOutputFileError(const std::string& FileName, std::int32_t ErrorCode, const std::string& Reason);

  // The downloads.
  void DownloadNextFile(bool First);
  void FinishDownloads();
  void FileDownloaded();
  bool ReceivedFileVerifies();
  // The current file is in place (and checked): OnFileDone, the next file.
  void FileReady();

  // What a release file costs: skipped when the installed copy is the
  // release's, fetched as a patch for it when the signed list has one.
  // Whether the file is handled so (false: it is fetched whole).
  bool FetchByContents(const std::string& local);
  // The downloaded patch of the current file, applied and checked; the
  // whole file instead when any of it fails.
  void PatchDownloaded();
  void FallBackToWholeFile(const std::string& reason);
  // The size and SHA-256 the signed list gives what is being fetched (the
  // release file, or its patch), or null.
  const FileDigest* SignedDigestOfCurrentFetch() const;

  // Resuming.
  // The record of the signed release's pending files: those of another
  // release go.
  void BeginPendingRelease();
  // The current file: kept when an earlier run of this release completed
  // it, fetched on from what it left, or fetched whole.
  void FetchCurrentFile();
  void StartFileRequest(std::uint32_t from);
  // After a break: the pause before the file is fetched on begins; false
  // when the file is given up.
  bool ResumeAfterBreak();
  void ResumeTimerFired();
  // The lost-file question: skip the file (the next one starts) or abort.
  void LostFile(std::int32_t ErrorCode, const std::wstring& text, const std::wstring& caption);
  // The abort question of the wizard was answered: a finish held back for
  // it goes on.
  void AbortQuestionClosed();

  // The hand-off.
  // RestartApplication within its run: the files of a run that reached
  // its end (`releaseReady`) go to Swaplet.
  void HandOff(bool releaseReady, const std::string& Params);
  void StartSwaplet(const std::string& Params);
  // AbortUpgrade's clean-up: the pending files of the cancelled run and of
  // the temporary folder, unless the cancel keeps them.
  void DeleteRunFiles();
  // Whether Swaplet was started (directly or elevated).
  bool StartSwapletProcess(const std::string& Params);
  // Writes what Swaplet reads besides the queue: its program file (held in
  // swapletFileLock_) and the signed info file; the reason when it cannot.
  std::optional<std::wstring> WriteHandOff();
  // Makes the hand-off folder this program's own before anything goes there
  // (engine/win/hand_off_folder.h); the reason when it cannot be.
  std::optional<std::wstring> TakeHandOffFolder();
  void CloseForSwaplet();
  // What the queue names: the final paths of this run's files (checked ones,
  // with RequireSignature), then its pending executables of the hand-off
  // folder.
  std::vector<std::string> QueuedPaths() const;
  bool RunElevated(const std::string& FileName, const std::string& Params);
  // Whether this start is one by Swaplet (after an update, or after one
  // that failed): such a start never hands back to Swaplet.
  bool StartedBySwaplet() const;
  // Removes what the hand-off prepared, raises OnUpdateFailed, shows why.
  void HandOffFailed(const std::wstring& reason);
  void ReportFailedUpdate(const std::wstring& reason);
  // At the program's start.
  bool FinishInterruptedSwap();
  void ReportFailureOfLastSwap();
  void ShowFailureNotice();

  // Messages of the hidden timer window. The finish of the downloads, held
  // while the user was asked whether to abort and answered no (wParam names
  // the run); the notice of a failed swap, once the program's windows are up.
  static constexpr UINT kFinishHeldDownloads = WM_APP + 1;
  static constexpr UINT kShowFailureNotice = WM_APP + 2;
  // Timers of that window.
  static constexpr UINT_PTR kAutoCheckTimer = 1;
  static constexpr UINT_PTR kResumeTimer = 2;

  inline static std::string swapletFileName_;
  inline static std::wstring wizardCaption_;

  TkxStringList files_;
  std::vector<ReleaseFileEntry> signedFiles_;   // the verified info file's list
  std::string signedInfoFile_;                  // its bytes as they arrived
  // Swaplet's program file, held from its write until the start is done so
  // that nobody swaps it for another meanwhile; released before it is removed.
  FileHandle swapletFileLock_;
  // Held from the first download of a run until Swaplet has started or the
  // run ended without it.
  HandOffFolderHold handOffFolder_;
  // The signed size of the body being received, when it is a release
  // file's (or a patch's) own and not, say, a server's error page.
  std::optional<std::uint64_t> signedBodySize_;
  std::vector<ReleasePatch> signedPatches_;     // and its patches
  VerifiedFiles verifiedFiles_;                 // pending files of this download run that match it
  PendingReleaseRecord pendingRelease_;         // the signed release's pending files, for its next run
  UpdateRun run_;
  bool upgradeAvailable_ = false;
  bool autoCheckFired_ = false;
  bool autoCheck_ = false;
  TkvUpgradeMethod upgradeMethod_ = umSelfUpgrade;
  int currentIndex_ = 0;
  std::string currentFile_;
  double currentFileTime_ = 0;
  // The current release file comes as this patch (fetched to currentFile_)
  // for its installed copy, into its pending file.
  struct PatchFetch {
    ReleasePatch patch;
    std::string releaseUrl;
    std::string pendingFile;
    std::string installed;  // the installed copy it applies to
  };
  std::optional<PatchFetch> currentPatch_;
  int skippedFiles_ = 0;  // release files of this download run already in place
  HANDLE doneEvent_ = INVALID_HANDLE_VALUE;  // exists only while somebody waits on it
  std::unique_ptr<WizardLink> wizardLink_;
  std::unique_ptr<PasswordLink> passwordLink_;
  std::unique_ptr<SwapletStarter> starter_;
  WindowHandle timerWindow_;
  std::wstring failureNotice_;  // Swaplet's reason, until the notice is shown
};

}  // namespace trevalle::win
