#include "swaplet/win/fault_seam.h"

namespace trevalle::swaplet::win {
namespace {

enum class Fault { kNone, kFail, kStop };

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
  if (StartsWith(text, L"fail:", number)) {
    planned.kind = Fault::kFail;
  } else if (StartsWith(text, L"stop:", number)) {
    planned.kind = Fault::kStop;
  } else {
    return planned;
  }
  for (; *number >= L'0' && *number <= L'9'; ++number) planned.step = planned.step * 10 + (*number - L'0');
  return planned;
}

}  // namespace

bool StepFails() {
  static PlannedFault planned = ReadPlannedFault();
  static unsigned long steps = 0;
  if (planned.kind == Fault::kNone || ++steps != planned.step) return false;
  if (planned.kind == Fault::kStop) TerminateProcess(GetCurrentProcess(), 9);
  SetLastError(ERROR_SHARING_VIOLATION);
  return true;
}

}  // namespace trevalle::swaplet::win
