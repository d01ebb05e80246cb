#include "swaplet/win/swap_run.h"

#include "swaplet/queue_lines.h"
#include "swaplet/win/file_system.h"
#include "swaplet/win/fonts.h"
#include "swaplet/win/wait_until_writable.h"
#include "utils/win/unique_handle.h"

namespace trevalle::swaplet::win {
namespace {

constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kArchiveHidden = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN;
constexpr wchar_t kPendingFileSuffix[] = L".uTMP";
constexpr wchar_t kPendingExecutableSuffix[] = L".ueTMP";
constexpr std::size_t kPendingExecutableSuffixLength = sizeof(kPendingExecutableSuffix) / sizeof(wchar_t) - 1;

struct SwapState {
  Path TempDir;
  Path QueueFilePath;
  FileBytes QueueText;
  Path TargetPath;
  const wchar_t* RestartParams = L"";
  bool SetupMode = false;
  Path TargetFolder;
  Path TargetName;
  bool ReplacementChosen = false;
  // Set together with SavedTargetPath, when a setup program was designated.
  bool SetupDesignated = false;
  Path SavedTargetPath;
};

// "TargetPath" RestartParams, shown normally; whether it starts is not checked.
void RunTarget(const SwapState& state) {
  FixedString<wchar_t, kMaxCommandLine + kPathCapacity + 3> commandLine;
  commandLine.Append(L"\"").Append(state.TargetPath).Append(L"\" ").Append(state.RestartParams);
  if (!commandLine.ok()) return;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(nullptr, commandLine.Buffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    trevalle::win::KernelHandle processHandle(process.hProcess);
    trevalle::win::KernelHandle threadHandle(process.hThread);
  }
}

// Takes the target's name as stored on disk and waits for the program that
// started us to end; a missing target gives its name from the text.
void AwaitTarget(SwapState& state) {
  WIN32_FIND_DATAW entry;
  trevalle::win::FindHandle find(state.TargetPath.ok() ? FindFirstFileW(state.TargetPath.c_str(), &entry)
                                                        : INVALID_HANDLE_VALUE);
  if (find) {
    state.TargetName = Path(entry.cFileName);
    find.reset();
    WaitUntilWritable(state.TargetPath);
  } else {
    state.TargetName = NameOf(state.TargetPath);
  }
}

// Each queue line names a file whose new contents wait beside it as
// line + ".uTMP". A failed rename leaves both files as they are.
void RenamePendingFiles(const SwapState& state) {
  QueueLines lines(state.QueueText.text(), state.QueueText.size);
  const char* line = nullptr;
  std::size_t length = 0;
  while (lines.Next(line, length)) {
    if (length == 0 || length > kPathCapacity) continue;
    Path finalPath;
    const int written = MultiByteToWideChar(CP_ACP, 0, line, static_cast<int>(length), finalPath.Buffer(),
                                            static_cast<int>(finalPath.capacity()));
    if (written <= 0) continue;
    finalPath.Resize(static_cast<std::size_t>(written));
    if (MoveReplacing(Join(finalPath, kPendingFileSuffix), finalPath)) SetAttributes(finalPath, kArchive);
  }
}

// One pending executable from the temporary folder: the old file of that
// name goes to the backup folder, the new one takes its place.
void MovePendingExecutable(SwapState& state, const wchar_t* entryName) {
  const Path pendingName(entryName);
  Path name = pendingName;
  name.Truncate(name.size() - kPendingExecutableSuffixLength);
  if (!state.ReplacementChosen && MayReplaceTarget(name)) {
    if (state.SetupMode) {
      state.SavedTargetPath = state.TargetPath;
      state.TargetPath = Join(state.TargetFolder, name);
      state.SetupDesignated = true;
    } else {
      name = state.TargetName;
    }
    state.ReplacementChosen = true;
  }

  const Path backupFolder = BackupFolder(state.TargetFolder, state.TargetName);
  if (!IsDirectory(backupFolder)) CreateFolderChain(backupFolder);
  const Path backup = Join(backupFolder, name);
  RemoveFile(backup);
  const Path placed = Join(state.TargetFolder, name);
  SetAttributes(placed, FILE_ATTRIBUTE_NORMAL);
  MoveWithoutReplacing(placed, backup);
  MoveWithoutReplacing(Join(state.TempDir, pendingName), placed);
  SetAttributes(placed, state.SetupMode && placed == state.TargetPath ? kArchiveHidden : kArchive);
}

void MovePendingExecutables(SwapState& state) {
  WIN32_FIND_DATAW entry;
  Path pattern = Join(state.TempDir, L"*");
  pattern.Append(kPendingExecutableSuffix);
  trevalle::win::FindHandle find(pattern.ok() ? FindFirstFileW(pattern.c_str(), &entry) : INVALID_HANDLE_VALUE);
  if (!find) return;
  do {
    MovePendingExecutable(state, entry.cFileName);
  } while (FindNextFileW(find.get(), &entry));
}

}  // namespace

void RunSwap(const SwapletArguments<wchar_t>& arguments) {
  SwapState state;
  state.TempDir = GetTempDir();
  state.QueueFilePath = Join(state.TempDir, L"UpgraderQueue.txt");
  state.QueueText = ReadWholeFile(state.QueueFilePath);
  state.TargetPath = Path(arguments.targetPath);
  state.RestartParams = arguments.restartParams;
  state.SetupMode = arguments.setupMode;
  state.TargetFolder = FolderOf(state.TargetPath);

  AwaitTarget(state);
  Path ownPending = Join(state.TempDir, state.TargetName);
  ownPending.Append(kPendingExecutableSuffix);
  if (Exists(ownPending)) state.ReplacementChosen = true;

  RenamePendingFiles(state);
  MovePendingExecutables(state);
  InstallFonts();
  RunTarget(state);
  RemoveFile(state.QueueFilePath);

  if (state.SetupDesignated) {
    WaitUntilWritable(state.TargetPath);
    RemoveFile(state.TargetPath);
    state.TargetPath = state.SavedTargetPath;
    RunTarget(state);
  }
}

}  // namespace trevalle::swaplet::win
