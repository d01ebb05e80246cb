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
#include <string>
#include <vector>

#include "dialogs/win/download_wizard.h"
#include "dialogs/win/password_dialog.h"
#include "dialogs/win/texts.h"
#include "engine/varnel_settings.h"
#include "engine/win/swaplet_starter.h"
#include "engine/win/verified_files.h"
#include "http/win/custom_http.h"
#include "utils/info_file_verification.h"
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

  // Called once the program has given the settings: raises OnAfterRestart
  // when the first argument is exactly RestartParams.
  void Loaded();

  // Starts an update run and returns at once; with CheckOnly it waits until
  // the info file has been read (windows keep working) and neither asks nor
  // downloads. The result is whether a newer release is available.
  bool CheckUpdate(bool CheckOnly);
  // Ends the run: stops the transfer, closes the wizard, deletes the pending
  // files of the temporary folder and raises OnAborted.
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
  TNotifyEvent OnDoOwnCloseAppMethod;
  TNotifyEvent OnAfterRestart;
  TNotifyEvent OnAborted;
  TNotifyEvent OnConnLost;
  TKXHostUnreachableEvent OnHostUnreachable;
  TNotifyEvent OnNoUpdateAvailable;
  TNotifyEvent OnNoInfoFile;
  TKXLostFileEvent OnLostFile;
  // The info file or a release file does not verify under UpdatePublicKey
  // (RequireSignature): the run ends, nothing of it is installed.
  TKXVerificationFailedEvent OnVerificationFailed;
  // The server of the info file or of a release file was refused for its
  // security: a certificate the system does not trust, or a secure address
  // redirected to a plain one (Reason: the system's). The run ends as for a
  // release that does not verify, and the same notice names the reason.
  TKXServerNotTrustedEvent OnServerNotTrusted;
  TkxHTTPPasswordRequestEvent OnPasswordRequest;  // the Sender is the engine

  // The name under which Swaplet is written out (temporary folder + "Update "
  // + the program's file name) and the caption of the download wizard: set
  // by the engines, shared by all of them.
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
  void SetInfoFileMode(bool value);
  void InfoFileReceived(TkxStream* body);
  void ProcessInfoFile(const std::string& text);
  // Whether a verified info file is no older than the newest this program
  // accepted from InfoFileURL (and keeps its time as the newest); sets the
  // failure otherwise.
  bool AcceptSigningTime(VerifiedInfoFile& verified);
  // Raises OnVerificationFailed, ends the run (with AbortUpgrade once
  // downloads have begun) and shows the notice.
  void RefuseRelease(const std::string& reason);
  void RefuseServer(const std::string& reason);
  // Ends a run whose info file, release file or server is not trusted, and
  // shows `notice` with mVerificationFailed.
  void EndUntrustedRun(const std::wstring& notice);
  void StopTransfer();
  void ShowNotice(const std::wstring& text, int iconKind) const;
  void Raise(const TNotifyEvent& event);
  void LaterUpgrade();

  // The HTTP component's notifications.
  void HandleResponseHeaders(std::int32_t ContentLength, double LastModified, bool& ContinueDownload);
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

  // The downloads.
  void DownloadNextFile(bool First);
  void FinishDownloads();
  void FileDownloaded();
  bool ReceivedFileVerifies();
  void LostFile(std::int32_t StatusCode);

  // The hand-off.
  void StartSwaplet(const std::string& Params);
  // The lines of files_ whose pending file this run has checked.
  TkxStringList CheckedQueue() const;
  void RunElevated(const std::string& FileName, const std::string& Params);

  inline static std::string swapletFileName_;
  inline static std::wstring wizardCaption_;

  TkxStringList files_;
  std::vector<ReleaseFileEntry> signedFiles_;   // the verified info file's list
  VerifiedFiles verifiedFiles_;                 // pending files of this download run that match it
  bool upgradeAvailable_ = false;
  bool checkOnly_ = false;
  bool aborted_ = false;
  bool finished_ = false;
  bool infoFileMode_ = false;
  bool autoCheckFired_ = false;
  bool startedByTimer_ = false;
  bool autoCheck_ = false;
  TkvUpgradeMethod upgradeMethod_ = umSelfUpgrade;
  int currentIndex_ = 0;
  std::string currentFile_;
  double currentFileTime_ = 0;
  HANDLE doneEvent_ = INVALID_HANDLE_VALUE;  // exists only while somebody waits on it
  std::unique_ptr<WizardLink> wizardLink_;
  std::unique_ptr<PasswordLink> passwordLink_;
  std::unique_ptr<SwapletStarter> starter_;
  WindowHandle timerWindow_;
};

}  // namespace trevalle::win
