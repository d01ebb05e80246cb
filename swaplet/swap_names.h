#pragma once
// The names of the hand-off between the engine and Swaplet: pending-file
// suffixes, the backup folder, which pending executable may replace the
// target, and the kind of a delivered font.
#include <cstddef>

#include "swaplet/fixed_string.h"

namespace trevalle::swaplet {

// Generous for paths the W functions accept without the long-path prefix.
inline constexpr std::size_t kPathCapacity = 1024;
template <typename CharT>
using PathText = FixedString<CharT, kPathCapacity>;

// The folder part of a path, up to and including its last backslash; empty
// when it has none.
template <typename CharT, std::size_t N>
FixedString<CharT, N> FolderOf(const FixedString<CharT, N>& path) {
  FixedString<CharT, N> folder = path;
  std::size_t slash = path.FindLast('\\');
  folder.Truncate(slash == path.npos ? 0 : slash + 1);
  return folder;
}

// The text after the last backslash; the whole path when it has none.
template <typename CharT, std::size_t N>
FixedString<CharT, N> NameOf(const FixedString<CharT, N>& path) {
  std::size_t slash = path.FindLast('\\');
  std::size_t start = slash == path.npos ? 0 : slash + 1;
  FixedString<CharT, N> name;
  name.Append(path.c_str() + start, path.size() - start);
  if (!path.ok()) name.Append(path);  // carries the overflow over
  return name;
}

// Only a name ending in the three lower-case letters "exe" may stand in for
// the target (or become the setup program); "EXE" and "Exe" never do.
template <typename CharT, std::size_t N>
bool MayReplaceTarget(const FixedString<CharT, N>& name) {
  const CharT exe[] = {'e', 'x', 'e', 0};
  return name.EndsWith(exe);
}

// The target's folder + its name less the last four characters (the
// extension, as a rule) + " Update Backup\".
template <typename CharT, std::size_t N>
FixedString<CharT, N> BackupFolder(const FixedString<CharT, N>& targetFolder, const FixedString<CharT, N>& targetName) {
  const CharT suffix[] = {' ', 'U', 'p', 'd', 'a', 't', 'e', ' ', 'B', 'a', 'c', 'k', 'u', 'p', '\\', 0};
  FixedString<CharT, N> folder = targetFolder;
  folder.Append(targetName.c_str(), targetName.size() > 4 ? targetName.size() - 4 : 0);
  if (!targetName.ok()) folder.Append(targetName);
  folder.Append(suffix);
  return folder;
}

enum class FontKind { kNone, kTrueType, kOpenType };

// By the extension from the last "." on, in any letter case.
template <typename CharT, std::size_t N>
FontKind FontKindOf(const FixedString<CharT, N>& fileName) {
  std::size_t dot = fileName.FindLast('.');
  if (dot == fileName.npos || fileName.size() - dot != 4) return FontKind::kNone;
  auto upper = [&](std::size_t i) {
    CharT c = fileName[dot + i];
    return c >= 'a' && c <= 'z' ? static_cast<CharT>(c - 'a' + 'A') : c;
  };
  if (upper(2) != 'T' || upper(3) != 'F') return FontKind::kNone;
  if (upper(1) == 'T') return FontKind::kTrueType;
  if (upper(1) == 'O') return FontKind::kOpenType;
  return FontKind::kNone;
}

}  // namespace trevalle::swaplet
