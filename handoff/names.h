#pragma once
// The hand-off between the engine and Swaplet, defined once: the names of
// the files and folders they share and the rules that make names. The
// engine (UTF-8 std::string) and Swaplet (no C or C++ library, UTF-16)
// both read it, so it holds nothing but literals and templates over a
// character type.
//
// Each program (by its path and its user) has a hand-off folder of its own
// in the user's temporary folder, "Swaplet " + 16 hex digits
// (engine/win/hand_off_folder.h); Swaplet is written into it and works
// from there, so two programs, or two copies of one, never meet:
//   Update <program file>    Swaplet's program file
//   UpgraderQueue.txt        the queue: what to install (handoff/queue.h)
//   UpgraderRelease.inf      the signed info file as it arrived
//   Updater FONTS\           fonts to install (the "%fonts%" placeholder)
//   <name>.ueTMP, <name>.uTMP  release files without a target
// Release files with a target wait beside it: final path + ".uTMP", or
// ".ueTMP" when the final path ends in exactly "exe".
//
// Beside the program, in its backup folder (the program's folder + its
// file name less the last four characters + " Update Backup\"), where only
// those who may change the program can write, Swaplet keeps what it must
// trust later: the journal of a swap under way (handoff/journal.h), the
// reason of a swap that failed and was undone, and the signing time of
// the release it installed last.
//
// Command line: see handoff/arguments.h.
#include <cstddef>
#include <string_view>

namespace trevalle::hand_off {

inline constexpr char kQueueFileName[] = "UpgraderQueue.txt";
inline constexpr char kReleaseCopyName[] = "UpgraderRelease.inf";
inline constexpr char kFontsFolderName[] = "Updater FONTS";
inline constexpr char kSwapletFilePrefix[] = "Update ";
inline constexpr char kHandOffFolderPrefix[] = "Swaplet ";
inline constexpr std::size_t kHandOffIdDigits = 16;
inline constexpr char kBackupFolderSuffix[] = " Update Backup\\";
inline constexpr char kJournalFileName[] = "Swaplet journal.txt";
inline constexpr char kFailureFileName[] = "Swaplet failure.txt";
inline constexpr char kInstalledFileName[] = "Swaplet installed.txt";

inline constexpr char kPendingSuffix[] = ".uTMP";
inline constexpr char kPendingExecutableSuffix[] = ".ueTMP";
// Swaplet's own names beside each file it replaces, for one swap: the new
// file staged, and the replaced one kept. The swap's number between name
// and suffix keeps one swap's names from being taken for another's. A
// record of the backup folder is staged under its name and the suffix
// alone, before it takes the old one's place.
inline constexpr char kStagedSuffix[] = ".uNEW";
inline constexpr char kKeptSuffix[] = ".uOLD";
inline constexpr std::size_t kSwapIdDigits = 16;

inline constexpr char kProcessArgumentPrefix[] = "/pid=";
inline constexpr char kElevatedArgument[] = "/elevated";
inline constexpr char kUpdateFailedArgument[] = "/updatefailed";
// Swaplet started through the elevation prompt sets this event (its name
// followed by the program's process id) once it holds the program's token,
// which it starts the program again with: the program waits for it.
inline constexpr char kReadyEventPrefix[] = "Local\\Swaplet ready ";

// A literal of the hand-off in another character type (its characters are
// ASCII), usable in constant expressions: As<wchar_t>(kQueueFileName).
template <typename CharT, std::size_t N>
struct Literal {
  CharT text[N];
  constexpr const CharT* c_str() const { return text; }
  static constexpr std::size_t size() { return N - 1; }
  constexpr std::basic_string_view<CharT> view() const { return {text, N - 1}; }
};

template <typename CharT, std::size_t N>
constexpr Literal<CharT, N> As(const char (&ascii)[N]) {
  Literal<CharT, N> literal{};
  for (std::size_t i = 0; i < N; ++i) literal.text[i] = static_cast<CharT>(ascii[i]);
  return literal;
}

template <typename CharT>
constexpr bool EndsWithAscii(std::basic_string_view<CharT> text, std::string_view suffix) {
  if (suffix.size() > text.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i)
    if (text[text.size() - suffix.size() + i] != static_cast<CharT>(suffix[i])) return false;
  return true;
}

// A path whose last three characters are exactly "exe" (lower case) is an
// executable: it waits under ".ueTMP", it may stand in for the program, and
// the file it replaces goes to the backup folder. "EXE" and "Exe" are not.
template <typename CharT>
constexpr bool IsExecutableName(std::basic_string_view<CharT> path) {
  return EndsWithAscii(path, "exe");
}

// ".ueTMP" for an executable, ".uTMP" for any other file.
template <typename CharT>
constexpr std::string_view PendingSuffixOf(std::basic_string_view<CharT> localPath) {
  return IsExecutableName(localPath) ? std::string_view(kPendingExecutableSuffix) : std::string_view(kPendingSuffix);
}

// The length of a pending name without its suffix; the whole length when it
// has none.
template <typename CharT>
constexpr std::size_t LengthWithoutPendingSuffix(std::basic_string_view<CharT> pendingName) {
  for (const std::string_view suffix : {std::string_view(kPendingExecutableSuffix), std::string_view(kPendingSuffix)})
    if (EndsWithAscii(pendingName, suffix)) return pendingName.size() - suffix.size();
  return pendingName.size();
}

// Where the folder part of a path ends: after its last backslash; 0 when it
// has none.
template <typename CharT>
constexpr std::size_t FolderLength(std::basic_string_view<CharT> path) {
  for (std::size_t i = path.size(); i > 0; --i)
    if (path[i - 1] == static_cast<CharT>('\\')) return i;
  return 0;
}

// How much of the program's file name goes into its backup folder's name:
// all but the last four characters (the extension, as a rule).
template <typename CharT>
constexpr std::size_t BackupStemLength(std::basic_string_view<CharT> programName) {
  return programName.size() > 4 ? programName.size() - 4 : 0;
}

// Appends the backup folder of the program at `programPath` (its folder +
// its name less the last four characters + " Update Backup\") to `out`,
// any text type with append(const CharT*, size_t).
template <typename CharT, typename Text>
void AppendBackupFolder(Text& out, std::basic_string_view<CharT> programPath) {
  const std::size_t folder = FolderLength(programPath);
  const std::basic_string_view<CharT> name = programPath.substr(folder);
  out.append(programPath.data(), folder);
  out.append(name.data(), BackupStemLength(name));
  constexpr auto suffix = As<CharT>(kBackupFolderSuffix);
  out.append(suffix.c_str(), suffix.size());
}

// Appends `ascii` to `out` in its character type.
template <typename CharT, typename Text>
void AppendAscii(Text& out, std::string_view ascii) {
  for (const char c : ascii) {
    const CharT wide = static_cast<CharT>(c);
    out.append(&wide, 1);
  }
}

// Appends the 16 lower-case hex digits of `value`.
template <typename CharT, typename Text>
void AppendHex16(Text& out, unsigned long long value) {
  for (int shift = 60; shift >= 0; shift -= 4) {
    const CharT digit = static_cast<CharT>("0123456789abcdef"[(value >> shift) & 15]);
    out.append(&digit, 1);
  }
}

// target + "." + the swap's number + suffix (kStagedSuffix or kKeptSuffix).
template <typename CharT, typename Text>
void AppendSwapName(Text& out, std::basic_string_view<CharT> target, unsigned long long swapId,
                    std::string_view suffix) {
  out.append(target.data(), target.size());
  AppendAscii<CharT>(out, ".");
  AppendHex16<CharT>(out, swapId);
  AppendAscii<CharT>(out, suffix);
}

enum class FontKind { kNone, kTrueType, kOpenType };

// By the extension from the last "." on, in any letter case: ".ttf" or ".otf".
template <typename CharT>
constexpr FontKind FontKindOf(std::basic_string_view<CharT> fileName) {
  std::size_t dot = fileName.size();
  for (std::size_t i = fileName.size(); i > 0; --i) {
    if (fileName[i - 1] == static_cast<CharT>('.')) {
      dot = i - 1;
      break;
    }
  }
  if (dot == fileName.size() || fileName.size() - dot != 4) return FontKind::kNone;
  auto upper = [&](std::size_t i) {
    const CharT c = fileName[dot + i];
    return c >= 'a' && c <= 'z' ? static_cast<CharT>(c - 'a' + 'A') : c;
  };
  if (upper(2) != 'T' || upper(3) != 'F') return FontKind::kNone;
  if (upper(1) == 'T') return FontKind::kTrueType;
  if (upper(1) == 'O') return FontKind::kOpenType;
  return FontKind::kNone;
}

}  // namespace trevalle::hand_off
