#pragma once
// With mfuOnlyIfSizeDifferent a release file whose local copy already has the
// announced size is not fetched again. The program's own executable is always
// fetched: its size says nothing about its version.
#include <cstdint>
#include <optional>
#include <string_view>

namespace trevalle {

enum TkvMiscFilesUpgradeBehavior : std::uint8_t {
  mfuAlwaysDownload,
  mfuOnlyIfSizeDifferent,
};

struct SizeRuleCase {
  TkvMiscFilesUpgradeBehavior behavior;
  std::int32_t contentLength;          // as the response announced it; 0 = not given
  std::size_t fileCount;               // entries of the release's file list
  std::string_view localPath;          // final path of the file (pending suffix removed)
  std::string_view programFileName;    // file name of the running executable
  std::optional<std::int64_t> localSize;  // none when the file does not exist; -1 when unreadable
};

// Whether the file is to be fetched (the headers handler's ContinueDownload).
bool ContinueDownloadBySize(const SizeRuleCase& c);

}  // namespace trevalle
