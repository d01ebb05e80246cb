#pragma once
// The hand-off between the engine and Swaplet, defined once: the names of
// the files and folders they share, the queue's format and Swaplet's command
// line. The engine (std::string, UTF-8) and Swaplet (no C or C++ library,
// wide text) both read it, so it holds nothing but literals and templates.
//
// Command line (the program's path quoted, so blanks and "+" survive):
//   "<temp>Update <program file>" /pid=<program's process id> "<program path>" +<restart params><method digit>
// The earlier form, still accepted by Swaplet, had neither the process id
// nor the quotes; its program path ended at the first "+".
//
// Queue (temp folder + kQueueFileName): one final path per line, each line
// ended by CR LF. When the first line is kQueueUtf8Marker the lines are
// UTF-8; otherwise they are in the system's ANSI code page (the earlier form).
//
// Swaplet keeps a journal of its swap (temp folder + kJournalFileName) from
// before its first change until its commit is done; any start of Swaplet
// finishes an interrupted swap first. When a swap fails and is undone,
// Swaplet writes the reason (UTF-8) to temp folder + kFailureFileName and
// starts the program with kUpdateFailedArgument as its only argument.
#include <cstddef>

namespace trevalle::hand_off {

inline constexpr char kQueueFileName[] = "UpgraderQueue.txt";
inline constexpr char kQueueUtf8Marker[] = "#queue utf-8";
inline constexpr char kJournalFileName[] = "UpgraderJournal.txt";
inline constexpr char kFailureFileName[] = "UpgraderFailure.txt";
inline constexpr char kFontsFolderName[] = "Updater FONTS";
inline constexpr char kSwapletFilePrefix[] = "Update ";
inline constexpr char kBackupFolderSuffix[] = " Update Backup\\";

// A downloaded file waits as final path + kPendingSuffix beside its final
// path; an executable (a final path ending in exactly "exe") as
// temp folder + file name + kPendingExecutableSuffix.
inline constexpr char kPendingSuffix[] = ".uTMP";
inline constexpr char kPendingExecutableSuffix[] = ".ueTMP";
// Swaplet's own names during a swap, beside each replaced file: the new
// file staged in the target's folder, and the copy of the replaced one.
inline constexpr char kStagedSuffix[] = ".uNEW";
inline constexpr char kKeptSuffix[] = ".uOLD";

inline constexpr char kProcessArgumentPrefix[] = "/pid=";
inline constexpr char kUpdateFailedArgument[] = "/updatefailed";

// A literal of the contract in another character type (its characters are
// ASCII), usable in constant expressions: As<wchar_t>(kQueueFileName).
template <typename CharT, std::size_t N>
struct Literal {
  CharT text[N];
  constexpr const CharT* c_str() const { return text; }
  static constexpr std::size_t size() { return N - 1; }
};

template <typename CharT, std::size_t N>
constexpr Literal<CharT, N> As(const char (&ascii)[N]) {
  Literal<CharT, N> literal{};
  for (std::size_t i = 0; i < N; ++i) literal.text[i] = static_cast<CharT>(ascii[i]);
  return literal;
}

}  // namespace trevalle::hand_off
