#pragma once
// The queue file's lines: single-byte text, each line ended by CR LF. A
// text that ends with CR LF yields a last, empty line; a last line without
// CR LF is yielded all the same.
#include <cstddef>

namespace trevalle::swaplet {

class QueueLines {
 public:
  QueueLines(const char* text, std::size_t length) : text_(text), rest_(length), done_(length == 0) {}

  // The next line (without its CR LF); false once every line was yielded.
  bool Next(const char*& line, std::size_t& length);

 private:
  const char* text_;
  std::size_t rest_;
  bool done_;
};

}  // namespace trevalle::swaplet
