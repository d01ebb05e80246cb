#include "thread/win/run_state.h"

#include "thread/win/custom_thread.h"
#include "thread/win/thread_window.h"

namespace trevalle::win {
namespace {
thread_local RunState* tCurrentRun = nullptr;
}

RunState* CurrentRun() { return tCurrentRun; }

TkxThreadEvents RunState::Events() const {
  const std::lock_guard lock(eventsLock_);
  return events_;
}

void RunState::SetEvents(TkxThreadEvents events) {
  const std::lock_guard lock(eventsLock_);
  events_ = std::move(events);
}

void RunState::SetOnExecute(TkxThreadEvent event) {
  const std::lock_guard lock(eventsLock_);
  events_.OnExecute = std::move(event);
}

void RunState::SetOnException(TkxThreadEvent event) {
  const std::lock_guard lock(eventsLock_);
  events_.OnException = std::move(event);
}

void RunState::SetOnFinish(TkxThreadEvent event) {
  const std::lock_guard lock(eventsLock_);
  events_.OnFinish = std::move(event);
}

bool RunState::ComponentListening() const {
  return !abandoned && !component_.Destroying();
}

void RunState::Synchronize(const std::function<void()>& method) {
  if (abandoned) return;
  const HWND window = ThreadWindow();
  if (window == nullptr) return;
  syncMethod_ = &method;
  // Sent, not posted: the worker waits until the main thread has run it. On
  // the main thread itself this calls the window procedure directly.
  SendMessageW(window, kSyncMessage, 0, reinterpret_cast<LPARAM>(this));
}

void RunState::ServeSynchronize() {
  if (!ComponentListening()) return;
  try {
    (*syncMethod_)();
  } catch (...) {
    // Dropped: the worker carries on as if the method had returned.
  }
}

void RunState::RunOnWorker() {
  if (terminated) return;  // freed without ever having been started
  tCurrentRun = this;
  executing = true;
  DoExecute();
  DoFinish();
}

void RunState::DoExecute() {
  const TkxThreadEvent onExecute = Events().OnExecute;
  if (!onExecute || abandoned) return;
  try {
    onExecute(component_);
  } catch (const TkxThreadStopped&) {
    // The run stopped itself; it is abandoned, so DoFinish sends nothing.
  } catch (...) {
    // Reported without the exception object.
    if (Events().OnException) Synchronize([this] { RaiseException(); });
  }
}

void RunState::RaiseException() const {
  const TkxThreadEvent onException = Events().OnException;
  if (onException && ComponentListening()) onException(component_);
}

void RunState::DoFinish() {
  if (Events().OnFinish) Synchronize([this] { SyncFinish(); });
}

void RunState::SyncFinish() const {
  // Everything needed is taken first: the handler may start the next run,
  // which abandons this one.
  const TkxThreadEvents events = Events();
  TkxCustomThread& component = component_;
  if (!events.OnFinish || !ComponentListening()) return;
  try {
    events.OnFinish(component);
  } catch (...) {
    // Once abandoned (a handler that started the next run, or destroyed the
    // component) nothing may touch the component any more.
    if (events.OnException && ComponentListening()) events.OnException(component);
  }
}

}  // namespace trevalle::win
