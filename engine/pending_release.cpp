#include "engine/pending_release.h"

#include <algorithm>

#include "engine/pending_name.h"

namespace trevalle {
namespace {

constexpr std::string_view kHeader = "#pending-release ";
constexpr std::string_view kLineEnd = "\r\n";

}  // namespace

bool PendingRelease::Note(const std::string& path) {
  if (std::ranges::find(files, path) != files.end()) return false;
  files.push_back(path);
  return true;
}

std::string FormatPendingRelease(const PendingRelease& record) {
  std::string text = std::string(kHeader) + record.release + std::string(kLineEnd);
  for (const std::string& file : record.files) text += file + std::string(kLineEnd);
  return text;
}

std::optional<PendingRelease> ParsePendingRelease(std::string_view text) {
  PendingRelease record;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find(kLineEnd);
    // Only whole lines: a record cut off while it was written is not one.
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end + kLineEnd.size());
    if (first) {
      if (!line.starts_with(kHeader) || line.size() == kHeader.size()) return std::nullopt;
      record.release = line.substr(kHeader.size());
      first = false;
    } else if (WithoutPendingSuffix(line).size() < line.size()) {
      // Only pending names: a run of another release deletes what is listed.
      record.Note(std::string(line));
    }
  }
  if (first) return std::nullopt;
  return record;
}

PendingFileUse UseOfPendingFile(std::optional<std::uint64_t> sizeOnDisk, bool sameRelease,
                                std::uint64_t signedSize) {
  if (!sameRelease || !sizeOnDisk || *sizeOnDisk == 0 || *sizeOnDisk > signedSize) return PendingFileUse::kFetch;
  return *sizeOnDisk == signedSize ? PendingFileUse::kCheck : PendingFileUse::kResume;
}

}  // namespace trevalle
