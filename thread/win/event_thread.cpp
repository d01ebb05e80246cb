#include "thread/win/event_thread.h"

#include <stdexcept>

#include "thread/win/thread_window.h"
#include "utils/win/system_error.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

DWORD WINAPI ThreadProc(void* parameter) {
  // Takes over the reference that the creating thread handed over.
  const std::unique_ptr<std::shared_ptr<RunState>> handed(
      static_cast<std::shared_ptr<RunState>*>(parameter));
  const std::shared_ptr<RunState> run = *handed;
  try {
    run->RunOnWorker();
  } catch (...) {
    // Nothing may leave a thread entry; the events already guard the work.
  }
  run->executing = false;
  return 0;
}

}  // namespace

TkxEventThread::TkxEventThread(TkxCustomThread& component)
    : run_(std::make_shared<RunState>(component)) {
  AddThreadWindowRef();
  auto handed = std::make_unique<std::shared_ptr<RunState>>(run_);
  handle_.reset(CreateThread(nullptr, 0, ThreadProc, handed.get(), CREATE_SUSPENDED, &threadId_));
  if (!handle_) {
    const std::wstring reason = SystemErrorText();
    ReleaseThreadWindowRef();
    throw std::runtime_error("CreateThread: " + Narrow(reason));
  }
  handed.release();  // the thread owns it now
}

TkxEventThread::~TkxEventThread() {
  run_->terminated = true;
  bool mustWait = run_->executing && !run_->abandoned;
  if (suspended_ && ResumeThread(handle_.get()) == 1) {
    // A never-started thread sees Terminated and ends at once, no event.
    mustWait = !run_->abandoned;
  }
  if (mustWait) WaitFor();
  handle_.reset();
  ReleaseThreadWindowRef();
}

bool TkxEventThread::Ended() const {
  return WaitForSingleObject(handle_.get(), 0) == WAIT_OBJECT_0;
}

void TkxEventThread::Suspend() {
  suspended_ = true;
  SuspendThread(handle_.get());
}

void TkxEventThread::Resume() {
  if (ResumeThread(handle_.get()) == 1) {
    suspended_ = false;
    started_ = true;
  }
}

DWORD TkxEventThread::WaitFor() {
  HANDLE handle = handle_.get();
  if (OnThreadWindowThread()) {
    // Wakes for sent messages only; the peek delivers them, so a worker in
    // Synchronize is served. Posted messages and input wait.
    while (MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
      MSG message;
      PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
  } else {
    WaitForSingleObject(handle, INFINITE);
  }
  DWORD exitCode = 0;
  GetExitCodeThread(handle, &exitCode);
  return exitCode;
}

TThreadPriority TkxEventThread::Priority() const {
  return ThreadPriorityFromOs(GetThreadPriority(handle_.get()));
}

void TkxEventThread::SetPriority(TThreadPriority priority) {
  SetThreadPriority(handle_.get(), OsThreadPriority(priority));
}

std::unique_ptr<TkxEventThread> TkxEventThread::Recreate() const {
  auto next = std::make_unique<TkxEventThread>(run_->Component());
  next->SetPriority(Priority());
  next->run_->SetEvents(run_->Events());
  return next;
}

void TkxEventThread::Abandon() {
  run_->abandoned = true;
  run_->terminated = true;
}

}  // namespace trevalle::win
