#pragma once
// A download run of a signed release that does not finish (broken off,
// cancelled, the program closed, the computer shut down) leaves its pending
// files where they are, with a record beside them naming the release. The
// next run of the same release goes on from them; a run of any other
// release removes them first. A kept file reaches Swaplet only once it
// matches the signed list, as every fetched one does.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace trevalle {

struct PendingRelease {
  // Names the release: the SHA-256, in hex, of its signed release-file
  // list; two info files with the same list are the same release.
  std::string release;
  // The pending files its runs have written, in the order they were begun.
  std::vector<std::string> files;

  // Adds `path` unless it is listed; whether it was added.
  bool Note(const std::string& path);
  bool operator==(const PendingRelease&) const = default;
};

// "#pending-release " + release, then one path a line, lines ending in CR LF.
std::string FormatPendingRelease(const PendingRelease& record);
// Nothing unless the text is such a record (a damaged record names no
// release); a line that is not a pending file's name is left out.
std::optional<PendingRelease> ParsePendingRelease(std::string_view text);

// What a run does with the pending file of a release file before it
// fetches it.
enum class PendingFileUse {
  kFetch,   // nothing usable there: fetched anew
  kResume,  // part of it is there: fetched on from what is on disk
  kCheck,   // all of it may be there: kept when it matches the signed list
};

// `sizeOnDisk`: the pending file's size, nothing when there is none;
// `sameRelease`: it was written by a run of this release; `signedSize`: the
// release file's size in the signed list.
PendingFileUse UseOfPendingFile(std::optional<std::uint64_t> sizeOnDisk, bool sameRelease,
                                std::uint64_t signedSize);

}  // namespace trevalle
