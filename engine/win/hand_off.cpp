// The hand-off to Swaplet: its program file, the queue and the signed info
// file written into the program's hand-off folder, Swaplet started (through
// the elevation prompt where the user's rights need it), the program
// closed. A hand-off that cannot be made keeps the program running and says
// why.
#include <windows.h>

#include "dialogs/win/message_window.h"
#include "dialogs/win/texts.h"
#include "engine/command_line.h"
#include "engine/pending_name.h"
#include "engine/swaplet_command_line.h"
#include "engine/win/swaplet_file.h"
#include "engine/win/temp_files.h"
#include "engine/win/varnel.h"
#include "handoff/names.h"
#include "utils/win/app_paths.h"
#include "utils/win/application.h"
#include "utils/win/close_application.h"
#include "utils/win/folders.h"
#include "utils/win/system_error.h"
#include "utils/win/token_rank.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::string QueueFilePath() { return HandOffFolder() + hand_off::kQueueFileName; }
std::string ReleaseCopyPath() { return HandOffFolder() + hand_off::kReleaseCopyName; }

// Beside the program, where Swaplet keeps the journal of a swap under way
// and the reason of one that failed.
std::string InBackupFolder(const char* name) {
  std::string path;
  hand_off::AppendBackupFolder<char>(path, AppExePath());
  return path + name;
}

// How long the program waits, after an elevated start, for Swaplet to take
// the program's token (which it starts the program again with).
constexpr DWORD kReadyWaitMilliseconds = 10000;

// Creates or replaces the file; the system's reason when it cannot.
std::optional<std::wstring> WriteTextFile(const std::string& path, const std::string& text) {
  const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (!file || !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
      written != text.size()) {
    return Widen(path) + L"\n" + SystemErrorText();
  }
  return std::nullopt;
}

// Every pending executable of the hand-off folder, for an update whose
// files are not checked against a signed list.
std::vector<std::string> PendingExecutablesInHandOff() {
  std::vector<std::string> paths;
  const std::wstring folder = Widen(HandOffFolder());
  WIN32_FIND_DATAW found{};
  const FindHandle search(FindFirstFileW((folder + L"*" + Widen(kPendingExecutableSuffix)).c_str(), &found));
  if (!search) return paths;
  do {
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) paths.push_back(Narrow(folder + found.cFileName));
  } while (FindNextFileW(search.get(), &found));
  return paths;
}

}  // namespace

void TkxVarnel::RestartApplication(const std::string& Params) {
  const bool releaseReady = run_.ReleaseReady();
  // A transfer of a run that is cut short here is not waited for.
  if (!run_.In(RunStage::kWaitingForRestart)) Abort(false, false);
  run_.BeginHandOff();
  HandOff(releaseReady, Params);
  run_.End();
}

void TkxVarnel::HandOff(bool releaseReady, const std::string& Params) {
  // A run cut short hands nothing of it to Swaplet: the program is only
  // started again.
  if (releaseReady) {
    // Its files are Swaplet's now: no later run goes on from them.
    pendingRelease_.Forget();
  } else {
    DeleteRunFiles();
  }
  StartSwaplet(Params.empty() ? DefaultSwapletParameters(RestartParams(), upgradeMethod_) : Params);
}

void TkxVarnel::StartSwaplet(const std::string& Params) {
  if (std::optional<std::wstring> failure = TakeHandOffFolder()) {
    HandOffFailed(*failure);
    return;
  }
  // Swaplet swaps in what the queue names and nothing else: pending files
  // that an earlier run left are not this update's and are left alone.
  DeleteFileW(Widen(QueueFilePath()).c_str());
  std::optional<std::wstring> failure = WriteTextFile(
      QueueFilePath(), QueueText(RequireSignature ? std::string_view(UpdatePublicKey) : std::string_view(), QueuedPaths()));
  if (failure) {
    HandOffFailed(*failure);
    return;
  }
  if (StartSwapletProcess(Params)) CloseForSwaplet();
}

std::optional<std::wstring> TkxVarnel::TakeHandOffFolder() {
  return handOffFolder_.Take(HandOffFolder(), OutranksHandOffWriter());
}

std::optional<std::wstring> TkxVarnel::WriteHandOff() {
  if (std::optional<std::wstring> failure = TakeHandOffFolder()) return failure;
  DeleteFileW(Widen(ReleaseCopyPath()).c_str());
  std::optional<std::wstring> failure = WriteSwapletFile(SwapletFileName(), swapletFileLock_);
  if (!failure && RequireSignature && !signedInfoFile_.empty()) failure = WriteTextFile(ReleaseCopyPath(), signedInfoFile_);
  return failure;
}

bool TkxVarnel::StartSwapletProcess(const std::string& Params) {
  const std::string program = AppExePath();
  const DWORD processId = GetCurrentProcessId();
  const bool elevate = starter_->NeedsElevation();
  // Swaplet, with more rights than the hand-off's writer, would refuse it.
  if ((elevate || OutranksHandOffWriter()) && !RequireSignature) {
    HandOffFailed(L"An update that is not signed is never installed with administrator rights.");
    return false;
  }
  if (const std::optional<std::wstring> failure = WriteHandOff()) {
    HandOffFailed(*failure);
    return false;
  }
  if (elevate) {
    const bool started = RunElevated(SwapletFileName(), SwapletArguments(program, processId, Params, true));
    swapletFileLock_.reset();
    handOffFolder_.Release();
    return started;
  }
  const DWORD error = starter_->StartDirect(DirectSwapletCommandLine(SwapletFileName(), program, processId, Params));
  swapletFileLock_.reset();
  handOffFolder_.Release();
  if (error != ERROR_SUCCESS) HandOffFailed(Widen(SwapletFileName()) + L"\n" + SystemErrorText(error));
  return error == ERROR_SUCCESS;
}

void TkxVarnel::CloseForSwaplet() {
  // Swaplet waits for this process to end: close promptly.
  if (OnDoOwnCloseAppMethod) {
    OnDoOwnCloseAppMethod(*this);
  } else {
    CloseApplication();
  }
}

std::vector<std::string> TkxVarnel::QueuedPaths() const {
  std::vector<std::string> paths;
  for (int i = 0; i < files_.Count(); ++i) {
    const std::string target = files_.ValuePart(i);
    if (!target.empty() && (!RequireSignature || verifiedFiles_.Contains(PendingFileName(target))))
      paths.push_back(target);
  }
  if (!RequireSignature) {
    for (std::string& pending : PendingExecutablesInHandOff()) paths.push_back(std::move(pending));
    return paths;
  }
  // Pending executables of the hand-off folder, by their pending path.
  const std::wstring temp = FullPath(Widen(HandOffFolder()));
  for (const std::wstring& pending : verifiedFiles_.Paths()) {
    const std::wstring folder = pending.substr(0, pending.find_last_of(L'\\') + 1);
    if (pending.ends_with(Widen(kPendingExecutableSuffix)) &&
        CompareStringOrdinal(folder.c_str(), -1, temp.c_str(), -1, TRUE) == CSTR_EQUAL) {
      paths.push_back(Narrow(pending));
    }
  }
  return paths;
}

void TkxVarnel::HandOffFailed(const std::wstring& reason) {
  // Nothing of this update stays for a later Swaplet run to find.
  swapletFileLock_.reset();
  handOffFolder_.Release();
  DeleteFileW(Widen(QueueFilePath()).c_str());
  DeleteFileW(Widen(ReleaseCopyPath()).c_str());
  DeleteTempFiles(HandOffFolder(), SwapletFileName());
  verifiedFiles_.DeleteAll();
  pendingRelease_.Forget();
  ReportFailedUpdate(reason);
}

void TkxVarnel::ReportFailedUpdate(const std::wstring& reason) {
  if (OnUpdateFailed) OnUpdateFailed(*this, Narrow(reason));
  if (ShowMessages.Contains(mUpdateFailed)) ShowNotice(GetText(txUpdateFailed) + L"\n\n" + reason, ikError);
}

bool TkxVarnel::StartedBySwaplet() const {
  const SwapletRestart restart = ReadSwapletRestart(Narrow(GetCommandLineW()), RestartParams());
  return restart.updated || restart.failed;
}

bool TkxVarnel::FinishInterruptedSwap() {
  // Swaplet's journal lies beside the program, where only those who may
  // change the program can write.
  const std::string journal = InBackupFolder(hand_off::kJournalFileName);
  if (GetFileAttributesW(Widen(journal).c_str()) == INVALID_FILE_ATTRIBUTES) return false;
  // Swaplet just had its try and could not finish: the user hears why (from
  // Swaplet's reason), and the next start of the program tries again.
  if (StartedBySwaplet()) return false;
  // Swaplet finishes or undoes the swap it kept the journal of once this
  // program has ended, and starts it again.
  if (!StartSwapletProcess(DefaultSwapletParameters(RestartParams(), umSelfUpgrade))) return false;
  CloseForSwaplet();
  return true;
}

void TkxVarnel::ReportFailureOfLastSwap() {
  // Swaplet undid the swap and left its reason beside the program (or, when
  // it could not write there, in the hand-off folder).
  std::string reason;
  for (const std::string& path : {InBackupFolder(hand_off::kFailureFileName), HandOffFolder() + hand_off::kFailureFileName}) {
    const std::wstring file = Widen(path);
    {
      const FileHandle handle(
          CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      char buffer[4096];
      DWORD read = 0;
      while (handle && ReadFile(handle.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
        reason.append(buffer, read);
    }
    DeleteFileW(file.c_str());
    if (!reason.empty()) break;
  }
  // An undone swap leaves nothing else there; a folder with more in it stays.
  RemoveDirectoryW(Widen(InBackupFolder("")).c_str());
  failureNotice_ = Widen(reason);
  if (OnUpdateFailed) OnUpdateFailed(*this, reason);
  // Once the program's windows are up.
  if (ShowMessages.Contains(mUpdateFailed)) PostMessageW(timerWindow_.get(), kShowFailureNotice, 0, 0);
}

void TkxVarnel::ShowFailureNotice() {
  ShowNotice(GetText(txUpdateFailed) + (failureNotice_.empty() ? L"" : L"\n\n" + failureNotice_), ikError);
}

bool TkxVarnel::RunElevated(const std::string& FileName, const std::string& Params) {
  // Swaplet takes this process's token, to start the program again with the
  // user's own rights, and says so through this event: the program stays
  // until then (or until Swaplet has ended, or for a while).
  const KernelHandle ready(CreateEventW(
      nullptr, TRUE, FALSE, Widen(hand_off::kReadyEventPrefix + std::to_string(GetCurrentProcessId())).c_str()));
  const ElevatedStart start = starter_->StartElevated(FileName, Params);
  if (!start.started) {
    if (start.error == ERROR_CANCELLED) {
      // The user refused the elevation prompt: nothing of this update stays.
      swapletFileLock_.reset();
      AbortUpgrade();
      if (ShowMessages.Contains(mUpdateFailed)) ShowNotice(L"ShellExecuteEx\n" + SystemErrorText(start.error), ikError);
    } else {
      HandOffFailed(L"ShellExecuteEx\n" + SystemErrorText(start.error));
    }
    return false;
  }
  const bool notices = ShowMessages.Contains(mUpdateFailed);
  if (!start.process && notices) ShowNotice(L"ShellExecuteEx returned hProcess=0", ikInformation);
  if (start.process && ready) {
    const HANDLE waits[] = {ready.get(), start.process.get()};
    WaitForMultipleObjects(2, waits, FALSE, kReadyWaitMilliseconds);
  }
  Application::Instance().ProcessMessages();
  DWORD exitCode = 0;
  if (start.process && !GetExitCodeProcess(start.process.get(), &exitCode) && notices) {
    ShowNotice(L"GetExitCodeProcess\n" + SystemErrorText(), ikInformation);
  }
  return true;
}

}  // namespace trevalle::win
