#include "engine/update_run.h"

#include <algorithm>

namespace trevalle {

bool UpdateRun::Begin(bool checkOnly, bool startedByTimer) {
  if (Busy()) return false;
  ++id_;
  stage_ = RunStage::kChecking;
  checkOnly_ = checkOnly;
  startedByTimer_ = startedByTimer;
  cancelled_ = false;
  keepPendingFiles_ = false;
  finishHeld_ = false;
  return true;
}

void UpdateRun::MoveTo(RunStage stage) {
  if (!Busy() || stage == RunStage::kEnded) return;
  const bool resuming = stage_ == RunStage::kWaitingToResume;
  stage_ = stage;
  if (stage == RunStage::kDownloading && !resuming) {
    releaseReady_ = false;
    writtenFiles_.clear();
  }
}

void UpdateRun::BeginHandOff() {
  if (!Busy()) {
    ++id_;
    checkOnly_ = false;
    startedByTimer_ = false;
    cancelled_ = false;
    keepPendingFiles_ = false;
  }
  stage_ = RunStage::kHandingOff;
}

bool UpdateRun::End() {
  if (!Busy()) return false;
  stage_ = RunStage::kEnded;
  finishHeld_ = false;
  return true;
}

bool UpdateRun::Cancel(PendingFiles pendingFiles) {
  if (!End()) return false;
  cancelled_ = true;
  keepPendingFiles_ = pendingFiles == PendingFiles::kKeep;
  releaseReady_ = false;
  return true;
}

void UpdateRun::NoteWrittenFile(const std::string& path) {
  if (std::ranges::find(writtenFiles_, path) == writtenFiles_.end()) writtenFiles_.push_back(path);
}

bool UpdateRun::AbortQuestionClosed() {
  if (abortQuestions_ > 0) --abortQuestions_;
  if (abortQuestions_ > 0 || !finishHeld_) return false;
  finishHeld_ = false;
  return In(RunStage::kWaitingForRestart);
}

bool UpdateRun::MayFinishDownloads() {
  finishHeld_ = abortQuestions_ > 0;
  return !finishHeld_;
}

}  // namespace trevalle
