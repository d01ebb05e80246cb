#pragma once
// The steps of a swap for one journal item: putting it in place, undoing
// that, and committing it. Undo and commit may be repeated (after a swap
// was cut short in the middle of either) and reach the same end each time;
// the file names alone tell how far an item had got.
#include "swaplet/win/journal.h"

namespace trevalle::swaplet::win {

// What went wrong, for the user: the step, the file and the system's text.
using Reason = FixedString<wchar_t, 4096>;

// File: the new file is staged beside the target, a copy of the target is
// kept, the new file replaces the target. Font: moved into the fonts
// folder, registered, loaded. False, with the reason, at the first step
// that fails.
bool ApplyItem(const SwapItem& item, Reason& reason);
// Puts back what the item replaced and removes what the release brought.
void UndoItem(const SwapItem& item);
// Drops the kept copy, or moves it into the backup folder; announces a font.
void CommitItem(const SwapItem& item);

// Appends "<what>: <path>" and the system's text for `error` on a new line.
void DescribeFailure(Reason& reason, const wchar_t* what, const Path& path, DWORD error);

}  // namespace trevalle::swaplet::win
