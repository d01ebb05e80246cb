#include "swaplet/win/wide_text.h"

namespace trevalle::swaplet::win {

WideText& WideText::Append(const wchar_t* text, std::size_t count) {
  if (failed_) return *this;
  if (size_ + count > capacity_) {
    std::size_t capacity = capacity_ ? capacity_ : 4096;
    while (capacity < size_ + count) capacity *= 2;
    void* grown = block_ ? HeapReAlloc(GetProcessHeap(), 0, block_.get(), capacity * sizeof(wchar_t))
                         : HeapAlloc(GetProcessHeap(), 0, capacity * sizeof(wchar_t));
    if (!grown) {
      failed_ = true;
      return *this;
    }
    (void)block_.release();
    block_.reset(grown);
    capacity_ = capacity;
  }
  auto* out = static_cast<wchar_t*>(block_.get()) + size_;
  for (std::size_t i = 0; i < count; ++i) out[i] = text[i];
  size_ += count;
  return *this;
}

WideText& WideText::AppendHex(DWORD value) {
  wchar_t digits[8];
  for (int i = 7; i >= 0; --i, value >>= 4) digits[i] = L"0123456789ABCDEF"[value & 15];
  return Append(digits, 8);
}

}  // namespace trevalle::swaplet::win
