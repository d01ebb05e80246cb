#include "swaplet/win/swap_run.h"

#include "handoff/journal.h"
#include "handoff/names.h"
#include "handoff/path_rules.h"
#include "handoff/queue.h"
#include "swaplet/win/fault_seam.h"
#include "swaplet/win/journal_file.h"
#include "swaplet/win/path_guard.h"
#include "swaplet/win/restart.h"
#include "swaplet/win/staging.h"
#include "swaplet/win/swap_plan.h"
#include "swaplet/win/trust_anchor.h"
#include "swaplet/win/wait_until_writable.h"
#include "utils/win/cng.h"
#include "utils/win/token_rank.h"

namespace trevalle::swaplet::win {
namespace {

using hand_off::As;
using hand_off::JournalItem;
using trevalle::win::KernelHandle;

Path InBackupFolder(const SwapContext& context, const char* name) {
  Path path = context.backupFolder;
  hand_off::AppendAscii<wchar_t>(path, name);
  return path;
}

Path InHandOff(const SwapContext& context, const char* name) {
  Path path = context.handOff;
  hand_off::AppendAscii<wchar_t>(path, name);
  return path;
}

// The program's name as stored on disk (the text's when it is missing).
Path NameOnDisk(const Path& program) {
  WIN32_FIND_DATAW entry;
  trevalle::win::FindHandle find(program.ok() ? FindFirstFileW(program.c_str(), &entry) : INVALID_HANDLE_VALUE);
  return find ? Path(entry.cFileName) : NameOf(program);
}

SwapContext ContextOf(const hand_off::SwapletArguments<wchar_t>& arguments) {
  SwapContext context;
  context.program = Path(arguments.targetPath);
  context.programFolder = FolderOf(context.program);
  context.programName = NameOnDisk(context.program);
  context.handOff = OwnFolder();
  hand_off::AppendBackupFolder<wchar_t>(context.backupFolder, context.program.view());
  bool outranks = false;
  if (!ReportedAsOutranking(outranks)) outranks = trevalle::win::OutranksHandOffWriter();
  context.elevated = arguments.elevated || outranks;
  if (context.elevated) context.others = OtherWriters::OfThisProcess();
  context.setupMode = arguments.setupMode;
  return context;
}

std::uint64_t NewSwapId() {
  std::uint64_t id = 0;
  if (!trevalle::win::cng::RandomBytes(&id, sizeof id)) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    id = static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 32);
  }
  return id;
}

bool AddToJournal(hand_off::JournalWriter<HeapText>& writer, const StepItem& step) {
  const Utf8Path target = ToUtf8(step.target.view());
  const Utf8Path valueName = ToUtf8(step.valueName.view());
  const Utf8Path oldValue = ToUtf8(step.oldValue.view());
  JournalItem item;
  item.kind = step.kind;
  item.flags = step.flags;
  item.attributesBefore = step.attributesBefore;
  item.attributesAfter = step.attributesAfter;
  item.target = target.view();
  item.valueName = valueName.view();
  item.oldValue = oldValue.view();
  return target.ok() && valueName.ok() && oldValue.ok() && writer.Add(item);
}

bool StepFromJournal(const JournalItem& item, StepItem& step) {
  step.kind = item.kind;
  step.flags = item.flags;
  step.attributesBefore = item.attributesBefore;
  step.attributesAfter = item.attributesAfter;
  step.target = FromUtf8(item.target);
  step.valueName = FromUtf8(item.valueName);
  step.oldValue = FromUtf8(item.oldValue);
  // A journal only ever names paths the rules allow: one that names any
  // other is not Swaplet's, and nothing of it is acted on.
  return step.target.ok() && step.valueName.ok() && step.oldValue.ok() &&
         hand_off::RefusalOf(step.target.view()) == hand_off::PathRefusal::kNone;
}

// Holds the folders of an item's target while it is undone or committed: by
// path, at a later start too, when nothing else holds them, so none of them
// may be swapped for a junction meanwhile. False when the path is no longer
// plain (the item is then left as it is).
bool HoldTargetFolders(const StepItem& step, PathGuard& guard) {
  Reason ignored;
  return guard.Hold(step.target, PathGuard::Folders::kMustExist, ignored);
}

// Undoes the items from the last to the first; true when all are back.
template <typename ItemAt>
bool UndoAll(std::size_t count, std::uint64_t swapId, const Path& backupFolder, ItemAt itemAt) {
  bool whole = true;
  for (std::size_t i = count; i > 0; --i) {
    const StepItem& step = itemAt(i - 1);
    PathGuard guard;
    whole = HoldTargetFolders(step, guard) && UndoItem(step, ItemNames(step, swapId, backupFolder)) && whole;
  }
  return whole;
}

template <typename ItemAt>
void CommitAll(std::size_t count, std::uint64_t swapId, const Path& backupFolder, ItemAt itemAt) {
  for (std::size_t i = 0; i < count; ++i) {
    const StepItem& step = itemAt(i);
    PathGuard guard;
    if (HoldTargetFolders(step, guard)) CommitItem(step, ItemNames(step, swapId, backupFolder));
  }
}

const wchar_t kInterrupted[] = L"The update was interrupted before all of its files were in place.";
const wchar_t kNotPutBack[] = L"Some files of the program could not be put back yet; they will be at its next start:";

// FinishInterruptedSwap's work on the journal at `journalPath`; false when
// the swap was undone or could not be finished.
bool FinishJournal(const SwapContext& context, const Path& journalPath, Reason& reason) {
  // Elevated, only a journal nobody else could have written is acted on.
  if (context.elevated && !ProtectedFromOthers(context.others, context.program, context.backupFolder, reason))
    return false;
  JournalFile journal;
  HeapText text;
  if (!journal.Open(journalPath, text, reason)) return false;
  hand_off::JournalReader reader(text.view());
  HeapArray<StepItem> steps;
  std::size_t count = 0;
  JournalItem item;
  // One item a line at most.
  std::size_t lines = 0;
  for (const char c : text.view()) lines += c == '\n';
  if (!steps.Allocate(lines)) {
    DescribeFailure(reason, L"Could not read", journalPath, ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  while (count < lines && reader.Next(item)) {
    if (!StepFromJournal(item, steps[count])) {
      DescribeRefusal(reason, L"Refused the journal", journalPath.view(), "it names a path Swaplet never writes");
      return false;
    }
    ++count;
  }
  if (reader.Malformed()) {
    DescribeRefusal(reason, L"Refused the journal", journalPath.view(), "it is damaged");
    return false;
  }
  const auto at = [&](std::size_t i) -> const StepItem& { return steps[i]; };
  switch (reader.state()) {
    case hand_off::JournalReader::State::kNotAJournal:
    case hand_off::JournalReader::State::kIncomplete:
      // Cut short while it was written: nothing was changed yet.
      return journal.Remove(reason);
    case hand_off::JournalReader::State::kCommitting:
      CommitAll(count, reader.SwapId(), context.backupFolder, at);
      return journal.Remove(reason);
    case hand_off::JournalReader::State::kApplying:
      if (!UndoAll(count, reader.SwapId(), context.backupFolder, at)) {
        reason.Append(kNotPutBack).Append(L"\n").Append(journalPath);
        return false;
      }
      reason.Append(kInterrupted);
      journal.Remove(reason);
      return false;
  }
  return false;
}

enum class Interrupted { kNone, kFinished, kUndone };

// A swap that was cut short is undone, or its commit finished, before
// anything else. kUndone, with the reason, also when it could not be
// finished (then its journal stays for the next start).
Interrupted FinishInterruptedSwap(const SwapContext& context, Reason& reason) {
  const Path journalPath = InBackupFolder(context, hand_off::kJournalFileName);
  if (!Exists(journalPath)) return Interrupted::kNone;
  return FinishJournal(context, journalPath, reason) ? Interrupted::kFinished : Interrupted::kUndone;
}
// Puts every planned item in place and commits, or undoes everything.
bool SwapAll(const SwapContext& context, SwapPlan& plan, Reason& reason) {
  const std::uint64_t swapId = NewSwapId();
  const auto at = [&](std::size_t i) -> const StepItem& { return plan.Item(i).step; };
  HeapText text;
  hand_off::JournalWriter<HeapText> writer(text, swapId);
  for (std::size_t i = 0; i < plan.Count(); ++i) {
    if (!AddToJournal(writer, plan.Item(i).step)) {
      DescribeRefusal(reason, L"Refused", plan.Item(i).step.target.view(), "it cannot be written to the journal");
      return false;
    }
  }
  writer.End();
  JournalFile journal;
  const Path journalPath = InBackupFolder(context, hand_off::kJournalFileName);
  if (!text.ok()) {
    DescribeFailure(reason, L"Could not write", journalPath, ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  if (!JournalLeftOut() && !journal.Create(journalPath, text.view(), reason)) return false;

  bool done = true;
  std::size_t i = 0;
  // Every file staged and checked before the first one replaces anything.
  for (; done && i < plan.Count(); ++i) {
    PlannedItem& item = plan.Item(i);
    const ItemNames names(item.step, swapId, context.backupFolder);
    if (!item.sourceFile) item.sourceFile = OpenCheckedFile(item.source, true, reason);
    if (!item.sourceFile) {
      done = false;
    } else if (StepFails()) {
      done = false;
      DescribeFailure(reason, L"Could not stage", item.source, GetLastError());
    } else {
      item.stagedFile = CreateStagedFile(names.staged, reason);
      done = item.stagedFile && CopyChecked(item.sourceFile.get(), item.stagedFile.get(), item.listed, item.source, reason);
    }
  }
  for (i = 0; done && i < plan.Count(); ++i) {
    PlannedItem& item = plan.Item(i);
    done = ApplyItem(item.step, ItemNames(item.step, swapId, context.backupFolder), item.stagedFile.get(), reason);
  }
  if (done && !JournalLeftOut() && !journal.MarkCommitting()) {
    DescribeFailure(reason, L"Could not write", journalPath, GetLastError());
    done = false;
  }
  if (!done) {
    // What the swap staged goes with its handles (also where it already
    // took a target's place: undo puts back what was there).
    for (i = 0; i < plan.Count(); ++i) {
      if (plan.Item(i).stagedFile) DeleteByHandle(plan.Item(i).stagedFile.get());
      plan.Item(i).stagedFile.reset();
    }
    if (UndoAll(plan.Count(), swapId, context.backupFolder, at)) {
      journal.Remove(reason);
    } else {
      reason.Append(L"\n").Append(kNotPutBack).Append(L"\n").Append(journalPath);
    }
    return false;
  }
  for (i = 0; i < plan.Count(); ++i) plan.Item(i).stagedFile.reset();
  CommitAll(plan.Count(), swapId, context.backupFolder, at);
  if (const SignedRelease* release = plan.Release()) {
    PathGuard guard;
    Reason ignored;
    const Path record = InBackupFolder(context, hand_off::kInstalledFileName);
    if (guard.Hold(record, PathGuard::Folders::kCreate, ignored)) RecordInstalledRelease(*release, record);
  }
  // Committed: a journal that cannot go now is finished at the next start.
  Reason ignored;
  journal.Remove(ignored);
  return true;
}

// What a swap leaves behind once it is done or refused: the queue, the
// release's copy, the fonts, and the pending files (those Swaplet held are
// deleted through their handles, the rest only where the signed release
// names them, after their paths are checked), so that no later run finds
// any of it.
void ClearHandOff(const SwapContext& context, SwapPlan& plan) {
  for (std::size_t i = 0; i < plan.Count(); ++i) {
    if (plan.Item(i).sourceFile) DeleteByHandle(plan.Item(i).sourceFile.get());
    plan.Item(i).sourceFile.reset();
  }
  const Path queuePath = InHandOff(context, hand_off::kQueueFileName);
  Reason ignored;
  trevalle::win::FileHandle queue = OpenCheckedFile(queuePath, true, ignored);
  HeapText text;
  // Pending files of a swap that was refused go too, where the signed
  // release names them: no queue line makes Swaplet delete anything else.
  if (queue && ReadWholeFile(queue.get(), text, 64u << 20)) {
    ForEachQueuedPath(text, [&](const Path& queued) {
      Path pending;
      if (!plan.PendingFileOf(context, queued, pending)) return true;
      trevalle::win::FileHandle file = OpenCheckedFile(pending, true, ignored);
      if (file) DeleteByHandle(file.get());
      return true;
    });
  }
  if (queue) DeleteByHandle(queue.get());
  queue.reset();
  trevalle::win::FileHandle copy = OpenCheckedFile(InHandOff(context, hand_off::kReleaseCopyName), true, ignored);
  if (copy) DeleteByHandle(copy.get());
  // With administrator rights the rest of the fonts folder stays (the fonts
  // Swaplet used went above, through their handles): a tree deleted by path
  // could have a folder swapped for a junction while it is being emptied.
  if (context.elevated) return;
  PathGuard guard;
  const Path fonts = Join(InHandOff(context, hand_off::kFontsFolderName), L"\\x");
  if (guard.Hold(fonts, PathGuard::Folders::kMustExist, ignored)) {
    guard.Release();
    DeleteFolderTree(FolderOf(fonts));
  }
}

// An old reason must not stand for this run.
void RemoveOldFailure(const SwapContext& context) {
  Reason ignored;
  for (const Path& note :
       {InBackupFolder(context, hand_off::kFailureFileName), InHandOff(context, hand_off::kFailureFileName)}) {
    trevalle::win::FileHandle file = OpenCheckedFile(note, true, ignored);
    if (file) DeleteByHandle(file.get());
  }
}

// The reason, in UTF-8, where the restarted program finds it: beside the
// program, or (when that cannot be written and the swap had no more rights
// than the user) in the hand-off folder.
void RecordFailure(const SwapContext& context, const Reason& reason) {
  HeapText bytes;
  char* out = bytes.Reserve(3 * reason.size() + 1);
  const int size = out ? WideCharToMultiByte(CP_UTF8, 0, reason.c_str(), static_cast<int>(reason.size()), out,
                                             static_cast<int>(3 * reason.size() + 1), nullptr, nullptr)
                       : 0;
  const auto length = static_cast<DWORD>(size > 0 ? size : 0);
  Reason ignored;
  PathGuard guard;
  const Path besideProgram = InBackupFolder(context, hand_off::kFailureFileName);
  if (guard.Hold(besideProgram, PathGuard::Folders::kCreate, ignored) && WriteDurably(besideProgram, out, length)) return;
  if (!context.elevated) WriteDurably(InHandOff(context, hand_off::kFailureFileName), out, length);
}

// "/updatefailed", a blank and the restart parameters: the program learns
// that the update failed, and how it was started.
// Room for the restart parameters after the failure argument and a blank.
using FailedArgumentText = FixedString<wchar_t, hand_off::kMaxCommandLine + sizeof hand_off::kUpdateFailedArgument>;

FailedArgumentText FailedArguments(const wchar_t* restartParams) {
  FailedArgumentText arguments;
  arguments.Append(As<wchar_t>(hand_off::kUpdateFailedArgument).view()).Append(L" ").Append(restartParams);
  return arguments;
}

}  // namespace

void RunSwap(const hand_off::SwapletArguments<wchar_t>& arguments) {
  const SwapContext context = ContextOf(arguments);
  // Only a swap the prompt started has rights the program did not have.
  Restarter restarter(arguments.elevated);
  {
    const KernelHandle process = OpenProgramProcess(arguments.processId, context.program);
    restarter.TakeProgramUser(process.get(), arguments.processId);
    if (Exists(context.program)) WaitForProgram(process.get(), arguments.processId != 0, context.program);
  }

  RemoveOldFailure(context);
  Reason reason;
  SwapPlan plan;
  // A queue left beside a journal was that swap's own: it is not swapped in
  // a second time.
  const Interrupted interrupted = FinishInterruptedSwap(context, reason);
  bool done = interrupted == Interrupted::kFinished;
  if (interrupted == Interrupted::kNone) {
    done = plan.Build(context, reason) && (plan.Count() == 0 || SwapAll(context, plan, reason));
  } else {
    // Read only to learn which pending files were that swap's.
    Reason ignored;
    plan.Build(context, ignored);
  }
  ClearHandOff(context, plan);

  if (!done) {
    RecordFailure(context, reason);
    restarter.Start(context.program, FailedArguments(arguments.restartParams).view());
    return;
  }
  if (plan.SetupDesignated()) {
    // The setup program runs first, and goes once it has ended.
    if (const KernelHandle setup = restarter.Start(plan.SetupProgram(), arguments.restartParams)) WaitForProcess(setup.get());
    RemoveAnyFile(plan.SetupProgram());
  }
  restarter.Start(context.program, arguments.restartParams);
}

}  // namespace trevalle::swaplet::win
