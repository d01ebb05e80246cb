#pragma once
// What one swap will do, decided before it changes anything: which files
// and fonts it installs, where, from which pending file, and what each must
// hash to. The queue chooses; a signed release (its key from
// swaplet/win/trust_anchor.h) allows: every queued path must be one the
// release's signed file lines give, expanded as the engine expands them
// (handoff/local_path.h), and every path passes the path rules. An unsigned
// release gets the same rules but no hashes, and never an elevated swap.
#include <cstdint>

#include "handoff/queue.h"
#include "swaplet/win/heap_array.h"
#include "swaplet/win/place_rights.h"
#include "swaplet/win/release_check.h"
#include "swaplet/win/swap_steps.h"

namespace trevalle::swaplet::win {

// Calls visit(path) for each path of the queue `queue` (handoff/queue.h),
// converted from the queue's encoding; stops when visit answers false.
template <typename Visit>
bool ForEachQueuedPath(const HeapText& queue, Visit visit);

// The program a swap is for, and where its hand-off lies.
struct SwapContext {
  Path program;        // the program to start again (the target)
  Path programFolder;  // up to and including its last backslash
  Path programName;    // its file name, as stored on disk when it exists
  Path handOff;        // the hand-off folder, Swaplet's own
  Path backupFolder;   // beside the program: the journal and the records
  // More rights than whoever could have written the hand-off (through the
  // prompt, or inherited): only what Swaplet checked itself is trusted.
  bool elevated = false;
  OtherWriters others;  // who else could have written it (elevated only)
  bool setupMode = false;
};

struct PlannedItem {
  StepItem step;
  Path source;  // the pending file
  // Its line of the signed list (what it must hash to); null when unsigned.
  const signed_text::ReleaseLine* listed = nullptr;
  // Held from staging to the end of the swap.
  trevalle::win::FileHandle sourceFile;
  trevalle::win::FileHandle stagedFile;
};

class SwapPlan {
 public:
  // Reads the queue of the hand-off and decides; false, with the reason,
  // when the swap must not go ahead. A hand-off without a queue plans
  // nothing.
  bool Build(const SwapContext& context, Reason& reason);

  std::size_t Count() const { return count_; }
  PlannedItem& Item(std::size_t i) { return items_[i]; }
  // In setup mode, the downloaded setup program, started before the
  // program (its path, hidden in the program's folder).
  bool SetupDesignated() const { return setupDesignated_; }
  const Path& SetupProgram() const { return setupProgram_; }
  // The release, when it was signed.
  const SignedRelease* Release() const { return signed_ ? &release_.Release() : nullptr; }
  // Where the file of a queued path waits, when the signed release allows
  // that path (for clearing a hand-off that was refused), or, for an
  // unsigned release, when the path rules do; false otherwise.
  bool PendingFileOf(const SwapContext& context, const Path& queued, Path& pending) const;

 private:
  bool PlanSigned(const SwapContext& context, std::string_view key, Reason& reason);
  bool PlanUnsigned(const SwapContext& context, Reason& reason);
  // One queued file: `final` its final path, `pending` where it waits,
  // `executableWithoutTarget` for a pending executable of the hand-off
  // folder, which goes into the program's folder.
  bool Add(const SwapContext& context, const Path& final, const Path& pending, bool executableWithoutTarget,
           const signed_text::ReleaseLine* listed, Reason& reason);
  bool AddFont(const Path& final, const Path& pending, const signed_text::ReleaseLine* listed, Reason& reason);

  // Every place the release's file lines allow, as the queue names them.
  bool Allowed(const SwapContext& context, Reason& reason);

  HeapText queueText_;
  CheckedRelease release_;
  HeapArray<Path> finals_;  // the local path of each of the release's files
  bool signed_ = false;
  HeapArray<PlannedItem> items_;
  std::size_t count_ = 0;
  // Whether a pending executable has been given the program's place (or
  // the setup program's), as the queue's executables are placed in turn.
  bool replacementChosen_ = false;
  bool setupDesignated_ = false;
  Path setupProgram_;
};

// A line of the queue as a path; not ok() when it cannot be converted.
Path QueuedPath(std::string_view line, bool utf8);

template <typename Visit>
bool ForEachQueuedPath(const HeapText& queue, Visit visit) {
  hand_off::QueueReader reader(queue.data(), queue.size());
  std::string_view line;
  while (reader.Next(line))
    if (!visit(QueuedPath(line, reader.Utf8()))) return false;
  return true;
}

}  // namespace trevalle::swaplet::win
