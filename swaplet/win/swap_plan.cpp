#include "swaplet/win/swap_plan.h"

#include <utility>

#include "handoff/local_path.h"
#include "handoff/names.h"
#include "handoff/path_rules.h"
#include "handoff/queue.h"
#include "swaplet/win/fonts.h"
#include "swaplet/win/path_guard.h"
#include "swaplet/win/staging.h"
#include "swaplet/win/trust_anchor.h"
#include "utils/special_folder_text.h"

namespace trevalle::swaplet::win {
namespace {

using hand_off::As;

constexpr std::size_t kMaxQueue = 64u << 20;
constexpr DWORD kArchive = FILE_ATTRIBUTE_ARCHIVE;
constexpr DWORD kArchiveHidden = FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN;

// The folders a target's placeholders stand for, as the engine of the same
// user and program finds them (utils/special_folder_text.h).
struct FolderSources {
  const SwapContext& context;

  Utf8Path appFolder() const { return ToUtf8(context.programFolder.view()); }
  Utf8Path windowsFolder() const { return ToUtf8(GetWindowsDir().view()); }
  Utf8Path systemFolder() const { return ToUtf8(GetSystemDir().view()); }
  // As the engine's: the program's folder when the system's is missing.
  Utf8Path tempFolder() const {
    const Path temp = GetTempDir();
    return ToUtf8(IsDirectory(temp) ? temp.view() : context.programFolder.view());
  }
  Utf8Path handOffFolder() const { return ToUtf8(context.handOff.view()); }
  Utf8Path userShellFolder(std::string_view name) const {
    Path value;
    DWORD size = static_cast<DWORD>((value.capacity() + 1) * sizeof(wchar_t));
    const Path wideName = FromUtf8(name);
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                     wideName.c_str(), RRF_RT_REG_SZ, nullptr, value.Buffer(), &size) != ERROR_SUCCESS) {
      return Utf8Path();
    }
    value.Resize(size / sizeof(wchar_t) > 0 ? size / sizeof(wchar_t) - 1 : 0);
    return ToUtf8(value.view());
  }
};

// Where the engine put the release file of `url` and `target`; `userSet`
// tells whether a folder of the user's own settings went into it.
Path LocalPathOf(const SwapContext& context, std::string_view url, std::string_view target, bool& userSet) {
  const FolderSources sources{context};
  userSet = false;
  const auto folder = [&](int index) {
    userSet = userSet || special_folder_text::IsUserSetFolder(index);
    Utf8Path path;
    special_folder_text::AppendSpecialFolder(path, index, sources);
    return path;
  };
  Utf8Path local;
  Utf8Path scratch;
  hand_off::LocalPathOf(url, target, ToUtf8(context.handOff.view()).view(), folder, local, scratch);
  return local.ok() ? FromUtf8(local.view()) : Path();
}

Path FontHandOffFolder(const SwapContext& context) {
  Path folder = Join(context.handOff, As<wchar_t>(hand_off::kFontsFolderName).view());
  return Join(folder, L"\\");
}

Path WithPendingSuffix(const Path& local) {
  Path pending = local;
  hand_off::AppendAscii<wchar_t>(pending, hand_off::PendingSuffixOf(local.view()));
  return pending;
}

bool Refuse(Reason& reason, std::wstring_view path, const char* why) {
  DescribeRefusal(reason, L"Refused", path, why);
  return false;
}

bool CheckPathText(const Path& path, Reason& reason) {
  if (!path.ok()) return Refuse(reason, path.view(), "the path is too long");
  const hand_off::PathRefusal refusal = hand_off::RefusalOf(path.view());
  return refusal == hand_off::PathRefusal::kNone || Refuse(reason, path.view(), hand_off::RefusalText(refusal));
}

}  // namespace

Path QueuedPath(std::string_view line, bool utf8) {
  Path path;
  const int written = MultiByteToWideChar(utf8 ? CP_UTF8 : CP_ACP, 0, line.data(), static_cast<int>(line.size()),
                                          path.Buffer(), static_cast<int>(path.capacity()));
  if (written <= 0) {
    path.MarkInvalid();
  } else {
    path.Resize(static_cast<std::size_t>(written));
  }
  return path;
}

bool SwapPlan::Build(const SwapContext& context, Reason& reason) {
  const Path queuePath = Join(context.handOff, As<wchar_t>(hand_off::kQueueFileName).view());
  if (!Exists(queuePath)) return true;
  trevalle::win::FileHandle queue = OpenCheckedFile(queuePath, false, reason);
  if (!queue) return false;
  if (!ReadWholeFile(queue.get(), queueText_, kMaxQueue)) return Refuse(reason, queuePath.view(), "it cannot be read");
  std::size_t lines = 0;
  ForEachQueuedPath(queueText_, [&](const Path&) {
    ++lines;
    return true;
  });
  if (!items_.Allocate(lines)) return Refuse(reason, queuePath.view(), "there is not enough memory to read it");

  const hand_off::QueueReader header(queueText_.data(), queueText_.size());
  if (!header.Key().empty()) return PlanSigned(context, header.Key(), reason);
  if (context.elevated) {
    return Refuse(reason, queuePath.view(),
                  "an update that is not signed is never installed with administrator rights");
  }
  return PlanUnsigned(context, reason);
}

bool SwapPlan::PlanSigned(const SwapContext& context, std::string_view key, Reason& reason) {
  std::uint8_t publicKey[64];
  if (!ReadTrustedKey(context.program, key, context.elevated, publicKey, reason)) return false;
  if (context.elevated && !ProtectedFromOthers(context.others, context.program, context.backupFolder, reason))
    return false;
  const Path copy = Join(context.handOff, As<wchar_t>(hand_off::kReleaseCopyName).view());
  const Path installed = Join(context.backupFolder, As<wchar_t>(hand_off::kInstalledFileName).view());
  if (!release_.Load(copy, publicKey, installed, reason)) return false;
  signed_ = true;
  const SignedRelease& release = release_.Release();
  if (release.WebPage()) return true;

  if (!Allowed(context, reason)) return false;
  return ForEachQueuedPath(queueText_, [&](const Path& queued) {
    for (std::size_t i = 0; i < release.FileCount(); ++i) {
      const ReleaseFile& file = release.File(i);
      if (file.hasTarget && SamePath(queued.view(), finals_[i].view()))
        return Add(context, finals_[i], WithPendingSuffix(finals_[i]), false, file.listed, reason);
      if (!file.hasTarget && hand_off::IsExecutableName(finals_[i].view()) &&
          SamePath(queued.view(), WithPendingSuffix(finals_[i]).view())) {
        return Add(context, finals_[i], queued, true, file.listed, reason);
      }
    }
    return Refuse(reason, queued.view(), "the queue names it, but the signed release does not");
  });
}

bool SwapPlan::Allowed(const SwapContext& context, Reason& reason) {
  const SignedRelease& release = release_.Release();
  if (!finals_.Allocate(release.FileCount())) return Refuse(reason, context.handOff.view(), "there is not enough memory");
  for (std::size_t i = 0; i < release.FileCount(); ++i) {
    const ReleaseFile& file = release.File(i);
    bool userSet = false;
    const Path final = LocalPathOf(context, file.url, file.hasTarget ? file.target : std::string_view(), userSet);
    // Any program of the user can point such a folder anywhere: with more
    // rights than the user, a file goes there only where the user could
    // have put it themselves (nor is anything there cleared away).
    if (context.elevated && userSet && !context.others.UserCouldPutFileAt(final))
      return Refuse(reason, final.view(), "the user's own settings lead it where only administrators may write");
    finals_[i] = final;
    // The program's own place taken by a file of the release: no pending
    // executable stands in for the program then.
    if (file.hasTarget && SamePath(finals_[i].view(), context.program.view())) replacementChosen_ = true;
    if (!file.hasTarget && SamePath(NameOf(finals_[i]).view(), context.programName.view())) replacementChosen_ = true;
  }
  return true;
}

bool SwapPlan::PendingFileOf(const SwapContext& context, const Path& queued, Path& pending) const {
  if (!signed_) {
    // Unsigned, never elevated: the queue is the user's own word.
    if (context.elevated || !queued.ok()) return false;
    const bool withoutTarget = hand_off::EndsWithAscii(queued.view(), hand_off::kPendingExecutableSuffix);
    pending = withoutTarget ? queued : WithPendingSuffix(queued);
    return hand_off::RefusalOf(pending.view()) == hand_off::PathRefusal::kNone;
  }
  const SignedRelease& release = release_.Release();
  for (std::size_t i = 0; i < release.FileCount() && i < finals_.Capacity(); ++i) {
    if (!release.File(i).hasTarget && !hand_off::IsExecutableName(finals_[i].view())) continue;
    pending = WithPendingSuffix(finals_[i]);
    if (SamePath(queued.view(), finals_[i].view()) || SamePath(queued.view(), pending.view())) return true;
  }
  return false;
}

bool SwapPlan::PlanUnsigned(const SwapContext& context, Reason& reason) {
  const auto withoutTarget = [&](const Path& queued) {
    return hand_off::EndsWithAscii(queued.view(), hand_off::kPendingExecutableSuffix) &&
           SamePath(FolderOf(queued).view(), context.handOff.view());
  };
  const auto finalOf = [&](const Path& queued) {
    Path final = queued;
    final.Truncate(hand_off::LengthWithoutPendingSuffix(queued.view()));
    return final;
  };
  ForEachQueuedPath(queueText_, [&](const Path& queued) {
    if (withoutTarget(queued) && SamePath(NameOf(finalOf(queued)).view(), context.programName.view()))
      replacementChosen_ = true;
    if (!withoutTarget(queued) && SamePath(queued.view(), context.program.view())) replacementChosen_ = true;
    return true;
  });
  return ForEachQueuedPath(queueText_, [&](const Path& queued) {
    if (withoutTarget(queued)) return Add(context, finalOf(queued), queued, true, nullptr, reason);
    return Add(context, queued, WithPendingSuffix(queued), false, nullptr, reason);
  });
}

bool SwapPlan::Add(const SwapContext& context, const Path& final, const Path& pending, bool executableWithoutTarget,
                   const signed_text::ReleaseLine* listed, Reason& reason) {
  if (!CheckPathText(final, reason) || !CheckPathText(pending, reason)) return false;
  if (SamePath(FolderOf(final).view(), FontHandOffFolder(context).view())) return AddFont(final, pending, listed, reason);
  Path destination = final;
  bool setupProgram = false;
  if (executableWithoutTarget) {
    // A pending executable of the hand-off folder goes into the program's
    // folder; the first whose name ends in "exe" stands in for the program,
    // or becomes the setup program, unless the program's own is there.
    Path name = NameOf(final);
    if (!replacementChosen_ && hand_off::IsExecutableName(name.view())) {
      if (context.setupMode) {
        setupProgram = true;
      } else {
        name = context.programName;
      }
      replacementChosen_ = true;
    }
    destination = Join(context.programFolder, name.view());
    if (!CheckPathText(destination, reason)) return false;
  }
  // Not there (skipped, or taken away since): the old file stays.
  if (!Exists(pending)) return true;
  for (std::size_t i = 0; i < count_; ++i)
    if (SamePath(items_[i].step.target.view(), destination.view()))
      return Refuse(reason, destination.view(), "two files of the update would go there");
  if (count_ == items_.Capacity()) return Refuse(reason, destination.view(), "the queue changed while it was read");
  if (setupProgram) {
    setupDesignated_ = true;
    setupProgram_ = destination;
  }
  PlannedItem& item = items_[count_++];
  item.step.kind = hand_off::JournalItem::Kind::kFile;
  item.step.target = destination;
  item.step.attributesBefore = AttributesOf(destination);
  const bool existed = item.step.attributesBefore != INVALID_FILE_ATTRIBUTES;
  if (!existed) item.step.attributesBefore = 0;
  item.step.attributesAfter = setupProgram ? kArchiveHidden : kArchive;
  item.step.flags = (existed ? hand_off::kExisted : 0) |
                    (existed && SamePath(destination.view(), context.program.view()) ? hand_off::kKeepInPlace : 0) |
                    ((executableWithoutTarget || hand_off::IsExecutableName(destination.view())) ? hand_off::kBackedUp : 0);
  item.source = pending;
  item.listed = listed;
  return true;
}

bool SwapPlan::AddFont(const Path& final, const Path& pending, const signed_text::ReleaseLine* listed, Reason& reason) {
  // Only fonts are installed; any other file of the fonts folder stays
  // there and goes with the hand-off, as does a font whose name the fonts
  // folder holds already.
  const Path name = NameOf(final);
  const hand_off::FontKind kind = hand_off::FontKindOf(name.view());
  if (kind == hand_off::FontKind::kNone) return true;
  const Path target = Join(FontsFolder(), name.view());
  if (!CheckPathText(target, reason)) return false;
  if (Exists(target) || !Exists(pending)) return true;
  if (count_ == items_.Capacity()) return Refuse(reason, target.view(), "the queue changed while it was read");
  // Checked before the system reads it for its name, and held so that it
  // stays what was checked until it is installed.
  trevalle::win::FileHandle source = OpenCheckedFile(pending, true, reason);
  if (!source) return false;
  if (!CopyChecked(source.get(), INVALID_HANDLE_VALUE, listed, pending, reason)) return false;
  Path valueName = GetFontDescription(pending);
  valueName.Append(kind == hand_off::FontKind::kTrueType ? L" (TrueType)" : L" (OpenType)");
  bool existed = false;
  Path oldValue;
  // A value of that name is put back as it was, should the swap fail; one
  // that cannot be kept leaves the font out.
  if (!valueName.ok() || !ReadFontValue(valueName, existed, oldValue)) return true;
  PlannedItem& item = items_[count_++];
  item.step.kind = hand_off::JournalItem::Kind::kFont;
  item.step.target = target;
  item.step.flags = existed ? hand_off::kExisted : 0;
  item.step.valueName = valueName;
  item.step.oldValue = oldValue;
  item.source = pending;
  item.sourceFile = std::move(source);
  item.listed = listed;
  return true;
}

}  // namespace trevalle::swaplet::win
