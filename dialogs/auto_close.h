#pragma once
// The auto-close count of the question and notice windows: a timer ticks
// every 500 ms and each tick adds a nominal 500 ms, whatever time really
// passed, until the delay is reached.

namespace trevalle {

class AutoCloseCountdown {
 public:
  static constexpr int kTickMs = 500;

  explicit AutoCloseCountdown(int delayMs) : delay_(delayMs) {}

  // Counts one tick; true once the delay is reached.
  bool Tick() {
    elapsed_ += kTickMs;
    return elapsed_ >= delay_;
  }
  int Elapsed() const { return elapsed_; }

 private:
  int delay_;
  int elapsed_ = 0;
};

}  // namespace trevalle
