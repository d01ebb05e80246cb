#pragma once
// The record of the pending files of the signed release a run downloads,
// kept as a file while the run goes on, so that a run cut short in any way
// (the program closed, the computer shut down) leaves it behind for the
// next one (engine/pending_release.h).
#include <string>
#include <vector>

#include "engine/pending_release.h"

namespace trevalle::win {

class PendingReleaseRecord {
 public:
  // At the start of a run's downloads, with the record file's path and
  // the release's name. The files of a record of another release are
  // deleted; those of this release are the earlier runs' files.
  void Begin(const std::string& path, const std::string& release);
  // Whether an earlier run of this release wrote `pending`.
  bool WrittenEarlier(const std::string& pending) const;
  // `pending` is about to be written: it is recorded first.
  void Note(const std::string& pending);
  // The files are gone, or with Swaplet: the record goes too.
  void Forget();

 private:
  void Save() const;

  std::string path_;
  PendingRelease record_;
  std::vector<std::string> earlier_;
};

}  // namespace trevalle::win
