#pragma once
// What a thread object shares with its worker: the flags both sides read,
// the event bindings, and the synchronised call in flight. Both hold it, so
// a worker that outlives its abandoned thread object (or the whole
// component) never touches freed memory.
#include <atomic>
#include <functional>
#include <mutex>

namespace trevalle::win {

class TkxCustomThread;
using TkxThreadEvent = std::function<void(TkxCustomThread& sender)>;

struct TkxThreadEvents {
  TkxThreadEvent OnExecute;
  TkxThreadEvent OnException;
  TkxThreadEvent OnFinish;
};

class RunState {
 public:
  explicit RunState(TkxCustomThread& component) : component_(component) {}
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

  // The component is only touched on the main thread, and only while the run
  // is not abandoned: abandoning comes first whenever a component goes away.
  TkxCustomThread& Component() const { return component_; }

  TkxThreadEvents Events() const;
  void SetEvents(TkxThreadEvents events);
  void SetOnExecute(TkxThreadEvent event);
  void SetOnException(TkxThreadEvent event);
  void SetOnFinish(TkxThreadEvent event);

  // Worker: runs `method` on the main thread and waits until it returned.
  // Called on the main thread, runs it at once. Dropped once the run is
  // abandoned; an exception of the method is dropped on the main thread.
  void Synchronize(const std::function<void()>& method);
  // Main thread, from the window procedure: runs the method the worker is
  // waiting for.
  void ServeSynchronize();

  // Worker: the run's whole life on its thread (the three events).
  void RunOnWorker();

  std::atomic<bool> terminated{false};
  std::atomic<bool> executing{false};
  // The component has let go of this run: nothing of it reaches the
  // component again.
  std::atomic<bool> abandoned{false};

 private:
  void DoExecute();
  void DoFinish();
  void RaiseException() const;
  void SyncFinish() const;
  bool ComponentListening() const;

  TkxCustomThread& component_;
  mutable std::mutex eventsLock_;
  TkxThreadEvents events_;
  const std::function<void()>* syncMethod_ = nullptr;
};

// Thrown on a worker by its own forced stop: unwinds the run without
// OnException or OnFinish. Must not be swallowed by OnExecute.
struct TkxThreadStopped {};

// The run the calling thread executes, or null on any other thread.
RunState* CurrentRun();

}  // namespace trevalle::win
