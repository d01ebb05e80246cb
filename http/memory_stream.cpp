#include <algorithm>
#include <cstring>

#include "http/stream.h"

namespace trevalle {

std::size_t TkxMemoryStream::Write(const void* data, std::size_t count) {
  if (position_ == bytes_.size()) {
    bytes_.append(static_cast<const char*>(data), count);
  } else {
    if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
    std::memcpy(bytes_.data() + position_, data, count);
  }
  position_ += count;
  return count;
}

std::size_t TkxMemoryStream::Read(void* data, std::size_t count) {
  const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const std::size_t taken = std::min(count, available);
  std::memcpy(data, bytes_.data() + position_, taken);
  position_ += taken;
  return taken;
}

std::uint64_t TkxMemoryStream::Seek(std::uint64_t position) {
  position_ = static_cast<std::size_t>(position);
  return position_;
}

}  // namespace trevalle
