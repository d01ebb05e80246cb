#include "swaplet/win/fault_seam.h"

namespace trevalle::swaplet::win {
namespace {

enum class Fault { kNone, kFail, kStop, kNoJournal };

struct PlannedFault {
  Fault kind = Fault::kNone;
  unsigned long step = 0;
};

bool StartsWith(const wchar_t* text, const wchar_t* prefix, const wchar_t*& rest) {
  while (*prefix)
    if (*text++ != *prefix++) return false;
  rest = text;
  return true;
}

PlannedFault ReadPlannedFault() {
  PlannedFault planned;
  wchar_t text[64];
  const DWORD length = GetEnvironmentVariableW(L"TREVALLE_SWAPLET_FAULT", text, 64);
  if (length == 0 || length >= 64) return planned;
  const wchar_t* number = nullptr;
  if (StartsWith(text, L"no-journal", number)) {
    planned.kind = Fault::kNoJournal;
  } else if (StartsWith(text, L"fail:", number)) {
    planned.kind = Fault::kFail;
  } else if (StartsWith(text, L"stop:", number)) {
    planned.kind = Fault::kStop;
  } else {
    return planned;
  }
  for (; *number >= L'0' && *number <= L'9'; ++number) planned.step = planned.step * 10 + (*number - L'0');
  return planned;
}

const PlannedFault& Planned() {
  static const PlannedFault planned = ReadPlannedFault();
  return planned;
}

}  // namespace

bool JournalLeftOut() { return Planned().kind == Fault::kNoJournal; }

bool StepFails() {
  const PlannedFault& planned = Planned();
  static unsigned long steps = 0;
  if ((planned.kind != Fault::kFail && planned.kind != Fault::kStop) || ++steps != planned.step) return false;
  if (planned.kind == Fault::kStop) TerminateProcess(GetCurrentProcess(), 9);
  SetLastError(ERROR_SHARING_VIOLATION);
  return true;
}

}  // namespace trevalle::swaplet::win
