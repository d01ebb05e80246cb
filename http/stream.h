#pragma once
// The body of a transfer as the component hands it to its events: in
// memory, or the output file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace trevalle {

class TkxStream {
 public:
  virtual ~TkxStream() = default;
  // The number of bytes written: fewer than `count` when the medium is full
  // or failing.
  virtual std::size_t Write(const void* data, std::size_t count) = 0;
  // The number of bytes read from the current position: fewer at the end.
  virtual std::size_t Read(void* data, std::size_t count) = 0;
  // Moves to `position` counted from the start; the position reached.
  virtual std::uint64_t Seek(std::uint64_t position) = 0;
  virtual std::uint64_t Size() const = 0;
  // All the bytes when the stream is held in memory; nothing for a file.
  virtual const std::string* MemoryBytes() const { return nullptr; }
};

class TkxMemoryStream final : public TkxStream {
 public:
  TkxMemoryStream() = default;
  explicit TkxMemoryStream(std::string bytes) : bytes_(std::move(bytes)) {}

  std::size_t Write(const void* data, std::size_t count) override;
  std::size_t Read(void* data, std::size_t count) override;
  std::uint64_t Seek(std::uint64_t position) override;
  std::uint64_t Size() const override { return bytes_.size(); }
  const std::string* MemoryBytes() const override { return &bytes_; }

  // Room for `count` bytes without growing again.
  void Reserve(std::size_t count) { bytes_.reserve(count); }
  const std::string& Bytes() const { return bytes_; }
  const char* Data() const { return bytes_.data(); }

 private:
  std::string bytes_;
  std::size_t position_ = 0;
};

}  // namespace trevalle
