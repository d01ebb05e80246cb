#pragma once
// The journal of one swap: every step it will take, written and flushed to
// the disk before the first change, so that a swap cut short (Swaplet ended,
// power lost) is undone, or its commit finished, by the next start.
//
// UTF-16 text, lines ended by CR LF: a marker line, one line per item with
// its fields apart by tabs (no file name holds a tab), "end"; once every
// item is in place, "commit" is added. Without "end" the journal was never
// complete and nothing was changed; without "commit" the swap is undone.
#include <cstddef>

#include "swaplet/win/file_system.h"
#include "swaplet/win/wide_text.h"

namespace trevalle::swaplet::win {

enum class ItemKind : wchar_t { kFile = L'F', kFont = L'T' };

// One file that a swap puts in place, or one font it installs.
struct SwapItem {
  ItemKind kind = ItemKind::kFile;
  // File: the target existed before. Font: its registry value existed.
  bool existed = false;
  // File: the target stays in place, under a second name or as a copy, until
  // the new file replaces it, so that it is never missing (the program
  // itself: it must start whatever happens). Otherwise it is moved aside
  // first, which a file held open by another program refuses.
  bool keepInPlace = false;
  DWORD originalAttributes = 0;  // file: the target's, when it existed
  DWORD finalAttributes = 0;     // file: the new file's
  Path target;                   // file: the final path; font: the file in the fonts folder
  Path source;                   // file: the pending file; font: the file in the hand-off folder
  Path staged;                   // file: the new file beside the target (may be `source`)
  Path kept;                     // file: the copy of the replaced file while the swap runs
  Path backup;                   // file: where that copy stays after the commit; empty: deleted
  Path valueName;                // font: its registry value
  Path oldValue;                 // font: the value's data before, when it existed
};

class JournalWriter {
 public:
  JournalWriter();
  void Add(const SwapItem& item);
  // The whole journal, "end" included, flushed to the disk.
  bool Write(const Path& path);
  const WideText& Text() const { return text_; }
  std::size_t Count() const { return count_; }

 private:
  WideText text_;
  std::size_t count_ = 0;
};

// Appends "commit": from here on an interrupted swap is finished, not undone.
bool MarkCommitting(const Path& path);

class Journal {
 public:
  enum class State { kIncomplete, kApplying, kCommitting };

  // Reads the journal from memory (kept as it is: it must outlive this).
  bool Parse(const wchar_t* text, std::size_t length);
  // Reads the journal file; false when there is none.
  bool Load(const Path& path);

  State state() const { return state_; }
  std::size_t Count() const { return count_; }
  // The i-th item; false when its line is not well formed.
  bool Item(std::size_t i, SwapItem& out) const;

 private:
  FileBytes file_;
  const wchar_t* text_ = nullptr;
  std::size_t length_ = 0;
  HeapBlock lines_;  // offsets of the item lines, then their ends
  std::size_t count_ = 0;
  State state_ = State::kIncomplete;
};

}  // namespace trevalle::swaplet::win
