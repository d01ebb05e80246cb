#pragma once
// Wide text that grows on the process heap, for texts whose size is not
// known beforehand (the journal of a swap of thousands of files). An
// allocation that fails is remembered: a text that is not ok() is cut.
#include <windows.h>

#include <cstddef>

#include "swaplet/win/heap_block.h"

namespace trevalle::swaplet::win {

class WideText {
 public:
  WideText& Append(const wchar_t* text, std::size_t count);
  WideText& Append(const wchar_t* zeroTerminated) { return Append(zeroTerminated, static_cast<std::size_t>(lstrlenW(zeroTerminated))); }
  WideText& Append(wchar_t c) { return Append(&c, 1); }
  WideText& AppendHex(DWORD value);

  const wchar_t* data() const { return static_cast<const wchar_t*>(block_.get()); }
  std::size_t size() const { return size_; }
  bool ok() const { return !failed_; }

 private:
  HeapBlock block_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool failed_ = false;
};

}  // namespace trevalle::swaplet::win
