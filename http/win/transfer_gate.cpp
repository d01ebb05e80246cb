#include "http/win/transfer_gate.h"

#include <utility>

#include "thread/win/run_state.h"

namespace trevalle::win {

void TransferGate::Enter() {
  const std::lock_guard lock(lock_);
  if (abandoned_) throw TkxThreadStopped{};
  inCall_ = true;
}

void TransferGate::Leave() {
  {
    const std::lock_guard lock(lock_);
    inCall_ = false;
  }
  Check();
}

void TransferGate::Check() {
  if (abandoned_) throw TkxThreadStopped{};
  if (kept_) std::rethrow_exception(std::exchange(kept_, nullptr));
}

void TransferGate::Keep(std::exception_ptr error) {
  if (!kept_) kept_ = std::move(error);
}

bool TransferGate::Finish() {
  const std::lock_guard lock(lock_);
  finished_ = true;
  return abandoned_ && !handedOver_;
}

bool TransferGate::Abandon() {
  const std::lock_guard raising(eventLock_);
  const std::lock_guard lock(lock_);
  if (abandoned_) return false;
  abandoned_ = true;
  handedOver_ = inCall_ || finished_;
  return handedOver_;
}

bool TransferGate::Finished() const {
  const std::lock_guard lock(lock_);
  return finished_;
}

}  // namespace trevalle::win
