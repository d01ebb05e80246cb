#pragma once
// One operating-system thread that runs one unit of work, with the main
// thread running methods for it while it waits (Synchronize).
#include <windows.h>

#include <functional>
#include <memory>

#include "thread/thread_priority.h"
#include "thread/win/run_state.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {

class TkxEventThread {
 public:
  // The thread is created suspended; it runs once resumed.
  explicit TkxEventThread(TkxCustomThread& component);
  // Sets Terminated; waits for a thread of this object that still executes
  // (serving sent messages on the main thread), or lets a never-started one
  // run to its immediate end. An abandoned run is not waited for.
  ~TkxEventThread();
  TkxEventThread(const TkxEventThread&) = delete;
  TkxEventThread& operator=(const TkxEventThread&) = delete;

  HANDLE Handle() const { return handle_.get(); }
  DWORD ThreadID() const { return threadId_; }
  bool Terminated() const { return run_->terminated; }
  bool Suspended() const { return suspended_; }
  bool Executing() const { return run_->executing; }
  bool Started() const { return started_; }
  bool Abandoned() const { return run_->abandoned; }
  // Whether the operating-system thread has ended.
  bool Ended() const;

  void Suspend();
  void Resume();
  // Asks the worker to stop at its next checkpoint.
  void Terminate() { run_->terminated = true; }
  // Waits until the thread has ended; on the main thread sent messages are
  // served meanwhile, so a worker inside Synchronize cannot deadlock it.
  DWORD WaitFor();
  void Synchronize(const std::function<void()>& method) { run_->Synchronize(method); }

  TThreadPriority Priority() const;
  void SetPriority(TThreadPriority priority);

  // A new suspended thread object for the same component with this one's
  // priority and event bindings.
  std::unique_ptr<TkxEventThread> Recreate() const;
  // The forced stop: the run goes on by itself until its current call
  // returns, but nothing of it reaches the component again (its
  // Synchronize calls are dropped, its finish step never runs).
  void Abandon();

  // Marks the object executing before its thread is resumed, so that the
  // component reads busy from the moment a run is started.
  void MarkExecuting() { run_->executing = true; }

  RunState& Run() { return *run_; }
  const RunState& Run() const { return *run_; }

 private:
  std::shared_ptr<RunState> run_;
  KernelHandle handle_;
  DWORD threadId_ = 0;
  bool suspended_ = true;
  bool started_ = false;
};

}  // namespace trevalle::win
