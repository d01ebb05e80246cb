#pragma once
// Who may touch a transfer's resources (network handles, output file).
//
// The worker owns them while it runs the transfer. While it waits in a
// blocking call (a network call or a synchronised call to the main thread),
// a forced stop from the main thread takes them over: it closes the network
// handles, which releases the call, and deals with the output file; the
// worker, once its call returns, touches nothing and unwinds. A forced stop
// that comes while the worker computes leaves them to the worker, which sees
// it before its next blocking call. Memory that a blocking call may still
// use (the read buffer, a body being sent) stays with the transfer object,
// which both sides share.
#include <atomic>
#include <exception>
#include <mutex>

namespace trevalle::win {

class TransferGate {
 public:
  // Worker, before a blocking call; throws TkxThreadStopped once abandoned.
  void Enter();
  // Worker, after it; throws TkxThreadStopped when abandoned meanwhile, or
  // what a handler threw inside the call (Keep).
  void Leave();
  // Worker, between calls: the same checks without a call.
  void Check();
  // Worker, inside the library's status callback: keeps what a handler
  // threw, to throw it again once the library's call has returned. Nothing
  // may unwind through the library's own frames: 32-bit Windows code cannot
  // pass a C++ exception through them and the program would end.
  void Keep(std::exception_ptr error);
  bool Kept() const { return kept_ != nullptr; }
  // Worker, when it is done with the transfer: true when it was abandoned
  // while the worker computed, so the worker must release the resources.
  bool Finish();

  // Main thread: the forced stop. True when the caller now owns the
  // resources (the worker waits in a call, or is done).
  bool Abandon();
  bool Abandoned() const { return abandoned_; }
  bool Finished() const;

  // Worker: raises one of the events the worker runs on its own thread,
  // unless the transfer has been abandoned. Abandon waits for one under way,
  // so no such event reaches a component that has let go of the transfer.
  template <class Event>
  void RaiseWorkerEvent(Event&& event) {
    const std::lock_guard raising(eventLock_);
    if (!abandoned_) event();
  }

 private:
  mutable std::mutex lock_;
  std::mutex eventLock_;  // held while a worker event runs
  std::atomic<bool> abandoned_{false};
  bool inCall_ = false;
  bool finished_ = false;
  bool handedOver_ = false;
  std::exception_ptr kept_;  // the worker's alone
};

// Runs one blocking call of the worker inside the gate.
template <class Call>
auto GatedCall(TransferGate& gate, Call&& call) {
  gate.Enter();
  auto result = call();
  gate.Leave();
  return result;
}

}  // namespace trevalle::win
