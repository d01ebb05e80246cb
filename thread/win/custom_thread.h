#pragma once
// The component that runs each unit of work on a fresh worker thread and
// carries the worker's notifications synchronously to the main thread.
//
// A forced stop never kills a thread (a killed thread may hold the heap's or
// the network library's locks). It abandons the run instead: the caller does
// not wait, nothing of the run reaches the component again, and its thread
// object is freed once its thread has ended, at the latest with the
// component. Whatever a run's OnExecute still touches after that must be its
// own (shared ownership), and a blocking call it makes must be released by
// its owner (the HTTP component closes its network handles).
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "thread/thread_priority.h"
#include "thread/win/event_thread.h"
#include "thread/win/run_state.h"

namespace trevalle::win {

class TkxCustomThread {
 public:
  // Must be created on the main thread. The first thread object is
  // suspended and never run.
  TkxCustomThread();
  // Abandons a run that still executes and returns without waiting for it.
  ~TkxCustomThread();
  TkxCustomThread(const TkxCustomThread&) = delete;
  TkxCustomThread& operator=(const TkxCustomThread&) = delete;

  // Main thread: starts one run on a fresh thread object and thread; a run
  // still going is abandoned first. Also works from inside OnFinish.
  bool Execute();
  // Without force: sets Terminated for the worker's checkpoints. With force
  // on the main thread: abandons the run and installs a fresh thread object.
  // With force on the run's own worker: installs the replacement through the
  // main thread, then unwinds the worker (throws TkxThreadStopped).
  void Terminate(bool force);
  void Suspend() { thread_->Suspend(); }
  // On a worker: waits while the main thread runs `method`. On the main
  // thread: runs it at once. Does nothing once the owner is being destroyed.
  void Synchronize(const std::function<void()>& method);

  // On the run's own worker its own flag, elsewhere the current object's.
  bool Terminated() const;
  bool Executing() const { return thread_->Executing(); }
  bool Suspended() const { return thread_->Suspended(); }
  TThreadPriority Priority() const { return thread_->Priority(); }
  void SetPriority(TThreadPriority priority) { thread_->SetPriority(priority); }

  void SetOnExecute(TkxThreadEvent event) { thread_->Run().SetOnExecute(std::move(event)); }
  void SetOnException(TkxThreadEvent event) { thread_->Run().SetOnException(std::move(event)); }
  void SetOnFinish(TkxThreadEvent event) { thread_->Run().SetOnFinish(std::move(event)); }

  bool Destroying() const { return destroying_ || ownerDestroying_; }
  // The owner is going away: the current run is abandoned and no method is
  // run through Synchronize any more.
  void BeginOwnerDestruction();

  TkxEventThread& Thread() { return *thread_; }
  // Abandoned thread objects whose threads had not ended when last looked at.
  std::size_t AbandonedThreadCount();

  // The worker's view of its own run, for code that must not reach the
  // component (which may be gone once the run is abandoned).
  static void SynchronizeCurrentRun(const std::function<void()>& method);
  [[noreturn]] static void StopCurrentRun();

 private:
  bool OnOwnWorker() const;
  // The forced stop from the main thread.
  void ReplaceThread();
  void ReplaceThreadOf(const RunState& run);
  void FreeEndedThreads();

  std::unique_ptr<TkxEventThread> thread_;
  std::vector<std::unique_ptr<TkxEventThread>> abandoned_;
  bool destroying_ = false;
  bool ownerDestroying_ = false;
};

}  // namespace trevalle::win
