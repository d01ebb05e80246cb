#include "swaplet/win/swap_steps.h"

#include "swaplet/win/fault_seam.h"
#include "swaplet/win/fonts.h"

namespace trevalle::swaplet::win {
namespace {

// KeepCopy's copy while it is written, when the volume has no second names.
Path PartialCopy(const Path& kept) { return Join(kept, L"~"); }

bool Fail(Reason& reason, const wchar_t* what, const Path& path) {
  DescribeFailure(reason, what, path, GetLastError());
  return false;
}

bool ApplyFile(const SwapItem& item, Reason& reason) {
  if (!(item.source == item.staged) && (StepFails() || !MoveDurably(item.source, item.staged, false)))
    return Fail(reason, L"Could not move the new file", item.source);
  if (item.existed && item.keepInPlace) {
    // A copy under a name of its own first, so that the kept name only ever
    // holds the whole old file.
    const Path partial = PartialCopy(item.kept);
    if (StepFails() || !KeepCopy(item.target, partial) || !MoveDurably(partial, item.kept, false))
      return Fail(reason, L"Could not keep a copy of", item.target);
    if (item.originalAttributes & FILE_ATTRIBUTE_READONLY) SetAttributes(item.target, FILE_ATTRIBUTE_NORMAL);
  } else if (item.existed && (StepFails() || !MoveDurably(item.target, item.kept, true))) {
    return Fail(reason, L"Could not move aside", item.target);
  }
  if (StepFails() || !MoveDurably(item.staged, item.target, item.keepInPlace))
    return Fail(reason, L"Could not replace", item.target);
  SetAttributes(item.target, item.finalAttributes);
  return true;
}

bool ApplyFont(const SwapItem& item, Reason& reason) {
  if (StepFails() || !MoveDurably(item.source, item.target, false))
    return Fail(reason, L"Could not move the font", item.source);
  if (StepFails() || !SetFontValue(item.valueName, NameOf(item.target)))
    return Fail(reason, L"Could not register the font", item.target);
  if (StepFails() || AddFontResourceW(NameOf(item.target).c_str()) == 0)
    return Fail(reason, L"Could not load the font", item.target);
  return true;
}

void UndoFile(const SwapItem& item) {
  RemoveAnyFile(PartialCopy(item.kept));
  if (Exists(item.kept)) {
    // The target is the new file, missing, or still the old one when the
    // swap stopped before replacing it (then both names may be one file).
    if (AttributesOf(item.target) & FILE_ATTRIBUTE_READONLY) SetAttributes(item.target, FILE_ATTRIBUTE_NORMAL);
    MoveDurably(item.kept, item.target, true);
    RemoveAnyFile(item.kept);
    SetAttributes(item.target, item.originalAttributes);
  } else if (!item.existed) {
    RemoveAnyFile(item.target);
  }
  // The release that failed is not kept either.
  if (!(item.source == item.staged)) RemoveAnyFile(item.staged);
  RemoveAnyFile(item.source);
}

void UndoFont(const SwapItem& item) {
  if (RemoveFontResourceW(NameOf(item.target).c_str())) SendNotifyMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
  if (item.existed) {
    SetFontValue(item.valueName, item.oldValue);
  } else {
    DeleteFontValue(item.valueName);
  }
  RemoveAnyFile(item.target);
}

}  // namespace

void DescribeFailure(Reason& reason, const wchar_t* what, const Path& path, DWORD error) {
  reason.Append(what).Append(L" ").Append(path).Append(L":\n");
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                512, nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' ')) --length;
  if (length == 0) {
    reason.Append(L"Error ");
    wchar_t digits[12];
    int count = 0;
    do digits[11 - count++] = static_cast<wchar_t>(L'0' + error % 10); while ((error /= 10) != 0);
    reason.Append(digits + 12 - count, static_cast<std::size_t>(count));
  } else {
    reason.Append(text, length);
  }
}

bool ApplyItem(const SwapItem& item, Reason& reason) {
  return item.kind == ItemKind::kFile ? ApplyFile(item, reason) : ApplyFont(item, reason);
}

void UndoItem(const SwapItem& item) {
  if (item.kind == ItemKind::kFile) {
    UndoFile(item);
  } else {
    UndoFont(item);
  }
}

void CommitItem(const SwapItem& item) {
  (void)StepFails();  // a swap may also be cut short while it commits
  if (item.kind == ItemKind::kFont) {
    SendNotifyMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0);
    return;
  }
  if (!Exists(item.kept)) return;
  if (item.backup.empty()) {
    RemoveAnyFile(item.kept);
    return;
  }
  // The replaced executable stays in the backup folder, in place of an
  // older copy of that name.
  CreateFolderChain(item.backup);
  SetAttributes(item.kept, FILE_ATTRIBUTE_NORMAL);
  if (RemoveAnyFile(item.backup)) MoveDurably(item.kept, item.backup, false);
}

}  // namespace trevalle::swaplet::win
