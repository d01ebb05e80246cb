#pragma once
// Where the tests reach into a swap. Swaplet as shipped never fails a step
// and reports the file system and the system's security as they are; the
// test build (SwapletFaults.exe) reads its environment:
//   TREVALLE_SWAPLET_FAULT  "fail:N" makes the N-th step that changes the
//     disk fail as if the file were in use, "stop:N" ends the process at
//     once before it, as a crash or a power loss would; "no-journal" leaves
//     the journal out (to measure what it costs).
//   TREVALLE_SWAPLET_REPARSE  paths, apart by ";", that the file system is
//     to report as reparse points (Wine makes no junctions).
//   TREVALLE_SWAPLET_PROTECTED  "1": every place counts as one only the
//     system's accounts can change (Wine's files carry no such rights);
//     or paths, apart by ";": those and every place below them, except
//     below a path written after a "!".
//   TREVALLE_SWAPLET_RANK  "above-user": Swaplet's token counts as having
//     more rights than the user's unelevated programs, as after running as
//     administrator (Wine gives both halves of a token the same); "user":
//     as having no more.
#include <windows.h>

#include <string_view>

namespace trevalle::swaplet::win {

#if defined(TREVALLE_SWAPLET_FAULT_SEAM)
bool StepFails();
bool JournalLeftOut();
bool ReportedAsReparsePoint(std::wstring_view path);
bool ReportedAsProtected(std::wstring_view path);
// True, with `outranks`, when the test names Swaplet's rank.
bool ReportedAsOutranking(bool& outranks);
#else
constexpr bool StepFails() { return false; }
constexpr bool JournalLeftOut() { return false; }
constexpr bool ReportedAsReparsePoint(std::wstring_view) { return false; }
constexpr bool ReportedAsProtected(std::wstring_view) { return false; }
constexpr bool ReportedAsOutranking(bool&) { return false; }
#endif

}  // namespace trevalle::swaplet::win
