#include "swaplet/queue_lines.h"

namespace trevalle::swaplet {

bool QueueLines::Next(const char*& line, std::size_t& length) {
  if (done_) return false;
  line = text_;
  for (std::size_t i = 0; i + 1 < rest_; ++i) {
    if (text_[i] == '\r' && text_[i + 1] == '\n') {
      length = i;
      text_ += i + 2;
      rest_ -= i + 2;
      return true;
    }
  }
  length = rest_;
  done_ = true;
  return true;
}

}  // namespace trevalle::swaplet
