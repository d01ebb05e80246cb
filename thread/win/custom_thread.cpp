#include "thread/win/custom_thread.h"

#include <algorithm>

namespace trevalle::win {

TkxCustomThread::TkxCustomThread() : thread_(std::make_unique<TkxEventThread>(*this)) {}

TkxCustomThread::~TkxCustomThread() {
  destroying_ = true;
  if (thread_->Executing()) ReplaceThread();
  thread_.reset();
  // Their workers keep what they still use; none of them is waited for.
  abandoned_.clear();
}

bool TkxCustomThread::OnOwnWorker() const {
  const RunState* run = CurrentRun();
  return run != nullptr && &run->Component() == this;
}

bool TkxCustomThread::Execute() {
  FreeEndedThreads();
  ReplaceThread();
  thread_->MarkExecuting();
  thread_->Resume();
  return true;
}

void TkxCustomThread::Terminate(bool force) {
  if (OnOwnWorker()) {
    if (force) StopCurrentRun();
    CurrentRun()->terminated = true;
    return;
  }
  if (force) {
    ReplaceThread();
  } else {
    thread_->Terminate();
  }
}

void TkxCustomThread::Synchronize(const std::function<void()>& method) {
  if (OnOwnWorker()) {
    CurrentRun()->Synchronize(method);
  } else if (!Destroying()) {
    thread_->Synchronize(method);
  }
}

bool TkxCustomThread::Terminated() const {
  return OnOwnWorker() ? CurrentRun()->terminated.load() : thread_->Terminated();
}

void TkxCustomThread::BeginOwnerDestruction() {
  ownerDestroying_ = true;
  if (thread_->Executing()) ReplaceThread();
}

std::size_t TkxCustomThread::AbandonedThreadCount() {
  FreeEndedThreads();
  return abandoned_.size();
}

void TkxCustomThread::SynchronizeCurrentRun(const std::function<void()>& method) {
  if (RunState* run = CurrentRun()) run->Synchronize(method);
}

void TkxCustomThread::StopCurrentRun() {
  if (RunState* run = CurrentRun()) {
    // The replacement is installed on the main thread, which owns the
    // component; a run that is already abandoned sends nothing.
    run->Synchronize([run] { run->Component().ReplaceThreadOf(*run); });
    run->abandoned = true;
  }
  throw TkxThreadStopped{};
}

void TkxCustomThread::ReplaceThreadOf(const RunState& run) {
  if (&thread_->Run() == &run) ReplaceThread();
}

void TkxCustomThread::ReplaceThread() {
  // The new object exists before the old one is let go, so the hidden
  // window stays.
  std::unique_ptr<TkxEventThread> old = std::exchange(thread_, thread_->Recreate());
  old->Abandon();
  if (old->Started() && !old->Ended()) abandoned_.push_back(std::move(old));
}

void TkxCustomThread::FreeEndedThreads() {
  std::erase_if(abandoned_, [](const auto& thread) { return thread->Ended(); });
}

}  // namespace trevalle::win
