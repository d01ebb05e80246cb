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
  using std::runtime_error::runtime_error;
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

 private:
  FileHandle handle_;
};

}  // namespace trevalle::win
