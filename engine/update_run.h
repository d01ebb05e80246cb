#pragma once
// The state of the engine's update run, in one place. Every handler of a
// transfer's notification and every window callback asks it before it acts,
// and asks again after anything that may have run a nested message loop (an
// event handler, a question, a wait): a run that was cancelled or moved on
// meanwhile is left alone. A run ends exactly once.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/resume_policy.h"

namespace trevalle {

// The stages of a run, in the order a run goes through them.
enum class RunStage {
  kEnded,              // no run under way
  kChecking,           // the info file is being fetched
  kAsking,             // a newer release was found: the events and the upgrade question
  kDownloading,        // the release files are being fetched
  kWaitingToResume,    // a release file broke off: the pause before it is fetched on
  kWaitingForRestart,  // every file is handled; the completed wizard waits for its OK
  kHandingOff,         // Swaplet is being written and started
};

class UpdateRun {
 public:
  // Names one run, so that code that waited can tell whether its run is
  // still the one under way.
  using Id = std::uint32_t;

  // Starts a run in kChecking; false, and nothing changes, while one is
  // under way.
  bool Begin(bool checkOnly, bool startedByTimer);
  // Moves the run under way on; does nothing once it has ended. Entering
  // kDownloading starts a new set of files, unless the run comes back
  // from the pause before a resume.
  void MoveTo(RunStage stage);
  // The hand-off, at the end of a run or asked for by the program at any
  // time (a run of its own when none is under way).
  void BeginHandOff();
  // Ends the run; true only for the call that ended it.
  bool End();
  // What a cancel does with the pending files of the run.
  enum class PendingFiles {
    kDelete,  // a release that is abandoned or not to be trusted
    kKeep,    // a signed release: its next run goes on from them
  };
  // Ends the run as cancelled; true only when this call ended it.
  bool Cancel(PendingFiles pendingFiles = PendingFiles::kDelete);

  RunStage Stage() const { return stage_; }
  bool Busy() const { return stage_ != RunStage::kEnded; }
  bool In(RunStage stage) const { return stage_ == stage; }
  Id Current() const { return id_; }
  // The run `id` is still under way and in `stage`.
  bool Still(Id id, RunStage stage) const { return id_ == id && stage_ == stage; }
  bool CheckOnly() const { return checkOnly_; }
  bool StartedByTimer() const { return startedByTimer_; }
  // The last run ended by a cancel.
  bool Cancelled() const { return cancelled_; }
  // Whether the clean-up of that cancel leaves the pending files.
  bool KeepsPendingFiles() const { return keepPendingFiles_; }

  // The files of the last download run were all handled, and it was not
  // cancelled: what it fetched may be handed to Swaplet, also later.
  bool ReleaseReady() const { return releaseReady_; }
  void SetReleaseReady() { releaseReady_ = true; }

  // Pending files the download run has written or is writing: a cancel
  // removes them, wherever they are. Kept after the run until the next
  // download run, since a stopping transfer lets go of its file later.
  void NoteWrittenFile(const std::string& path);
  const std::vector<std::string>& WrittenFiles() const { return writtenFiles_; }

  // The breaks of the release file being fetched.
  FileResume& Resume() { return resume_; }

  // The user is being asked whether to abort. While the question is open
  // the run does not go past its downloads: a finish that comes meanwhile
  // is held until the answer.
  void AbortQuestionOpened() { ++abortQuestions_; }
  // True when a finish was held and the run still waits for it (the answer
  // was no).
  bool AbortQuestionClosed();
  // Whether the downloads may be finished now; when not, the finish is held.
  bool MayFinishDownloads();

 private:
  RunStage stage_ = RunStage::kEnded;
  Id id_ = 0;
  bool checkOnly_ = false;
  bool startedByTimer_ = false;
  bool cancelled_ = false;
  bool releaseReady_ = false;
  bool keepPendingFiles_ = false;
  int abortQuestions_ = 0;
  bool finishHeld_ = false;
  std::vector<std::string> writtenFiles_;
  FileResume resume_;
};

}  // namespace trevalle
