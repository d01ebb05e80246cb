#pragma once
// The output file of a transfer as a stream over a Windows file handle.
#include <stdexcept>
#include <string>

#include "http/stream.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {

// The output file could not be opened; the message names its full path and
// gives the system's text for the reason.
class TkxFileCreateError : public std::runtime_error {
 public:
  TkxFileCreateError(const std::string& message, unsigned long errorCode, std::string reason)
      : std::runtime_error(message), errorCode_(errorCode), reason_(std::move(reason)) {}
  // The system's error code and its text.
  unsigned long ErrorCode() const { return errorCode_; }
  const std::string& Reason() const { return reason_; }

 private:
  unsigned long errorCode_;
  std::string reason_;
};

class TkxFileStream final : public TkxStream {
 public:
  // Opens `fileName` (UTF-8) for reading and writing, sharing both with
  // others. `createNew`: created or emptied; otherwise an existing file
  // keeps its contents and a missing one is created. `unprotectExisting`: a
  // hidden or read-only file is opened all the same and keeps its
  // attributes. Throws TkxFileCreateError.
  TkxFileStream(const std::string& fileName, bool createNew, bool unprotectExisting);

  std::size_t Write(const void* data, std::size_t count) override;
  std::size_t Read(void* data, std::size_t count) override;
  std::uint64_t Seek(std::uint64_t position) override;
  std::uint64_t Size() const override;
  // Ends the file at the current position (a resumed file longer than its
  // resource); false when the system refuses.
  bool Truncate();

 private:
  FileHandle handle_;
};

}  // namespace trevalle::win
