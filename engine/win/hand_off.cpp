// The hand-off to Swaplet: its program file and the queue file written into
// the temporary folder, Swaplet started (through the elevation prompt where
// the user's rights need it), the program closed.
#include "dialogs/win/message_window.h"
#include "engine/pending_name.h"
#include "engine/swaplet_command_line.h"
#include "engine/win/swaplet_file.h"
#include "engine/win/temp_files.h"
#include "engine/win/varnel.h"
#include "utils/win/app_paths.h"
#include "utils/win/application.h"
#include "utils/win/close_application.h"
#include "utils/win/folders.h"
#include "utils/win/string_list_file.h"
#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::win {

void TkxVarnel::RestartApplication(const std::string& Params) {
  const bool releaseReady = run_.ReleaseReady();
  // A transfer of a run that is cut short here is not waited for.
  if (!run_.In(RunStage::kWaitingForRestart)) Abort(false, false);
  run_.BeginHandOff();
  HandOff(releaseReady, Params);
  run_.End();
}

void TkxVarnel::HandOff(bool releaseReady, const std::string& Params) {
  if (!releaseReady) DeleteTempFiles(GetTempFolder(), SwapletFileName());
  if (RequireSignature) {
    // Swaplet installs every pending executable of the temporary folder:
    // only those of this run, checked against the signed list, may be there.
    const VerifiedFiles none;
    if (const auto left = DeletePendingFilesExcept(GetTempFolder(), releaseReady ? verifiedFiles_ : none)) {
      RefuseRelease("an unchecked pending file cannot be removed: " + *left);
      return;
    }
  }
  StartSwaplet(Params.empty() ? DefaultSwapletParameters(RestartParams(), upgradeMethod_) : Params);
}

void TkxVarnel::StartSwaplet(const std::string& Params) {
  WriteSwapletFile(SwapletFileName());
  // Swaplet swaps in the pending file of every line; a queue left by an
  // earlier hand-off that never ran is not this update's.
  const std::string queue = GetTempFolder() + "UpgraderQueue.txt";
  DeleteFileW(Widen(queue).c_str());
  SaveValuesToFile(RequireSignature ? CheckedQueue() : files_, queue);
  const std::string program = AppExePath();
  if (starter_->NeedsElevation()) {
    RunElevated(SwapletFileName(), SwapletArguments(program, Params));
  } else {
    starter_->StartDirect(DirectSwapletCommandLine(SwapletFileName(), program, Params));
  }
  // Swaplet waits for the program's executable to be free: close promptly.
  if (OnDoOwnCloseAppMethod) {
    OnDoOwnCloseAppMethod(*this);
  } else {
    CloseApplication();
  }
}

TkxStringList TkxVarnel::CheckedQueue() const {
  TkxStringList queue;
  for (int i = 0; i < files_.Count(); ++i) {
    const std::string target = files_.ValuePart(i);
    if (!target.empty() && verifiedFiles_.Contains(PendingFileName(target))) queue.Add(files_[i]);
  }
  return queue;
}

void TkxVarnel::RunElevated(const std::string& FileName, const std::string& Params) {
  const ElevatedStart start = starter_->StartElevated(FileName, Params);
  if (!start.started) {
    // The user refused the elevation prompt: nothing of this update stays.
    if (start.error == ERROR_CANCELLED) AbortUpgrade();
    ShowNotice(L"ShellExecuteEx\n" + SystemErrorText(start.error), ikError);
  }
  if (!start.process) ShowNotice(L"ShellExecuteEx returned hProcess=0", ikInformation);
  Application::Instance().ProcessMessages();
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(start.process.get(), &exitCode)) {
    ShowNotice(L"GetExitCodeProcess\n" + SystemErrorText(), ikInformation);
  }
}

}  // namespace trevalle::win
