#include "swaplet/win/fault_seam.h"

#include "swaplet/win/file_system.h"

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

using Variable = FixedString<wchar_t, 8192>;

Variable ReadVariable(const wchar_t* name) {
  Variable value;
  const DWORD length = GetEnvironmentVariableW(name, value.Buffer(), static_cast<DWORD>(value.capacity() + 1));
  value.Resize(length <= value.capacity() ? length : 0);
  return value;
}

// Calls found(entry) for each entry of `list` (apart by ";") until it
// answers true.
template <typename Found>
bool AnyListed(std::wstring_view list, Found found) {
  while (!list.empty()) {
    const std::size_t end = list.find(L';');
    const std::wstring_view entry = list.substr(0, end);
    if (!entry.empty() && found(entry)) return true;
    list = end == std::wstring_view::npos ? std::wstring_view() : list.substr(end + 1);
  }
  return false;
}

std::wstring_view WithoutTrailingBackslash(std::wstring_view path) {
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  return path;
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

bool ReportedAsReparsePoint(std::wstring_view path) {
  static const Variable listed = ReadVariable(L"TREVALLE_SWAPLET_REPARSE");
  // A folder as a step of a path ends with a backslash.
  path = WithoutTrailingBackslash(path);
  return AnyListed(listed.view(), [&](std::wstring_view entry) { return SamePath(entry, path); });
}

bool ReportedAsProtected(std::wstring_view path) {
  static const Variable listed = ReadVariable(L"TREVALLE_SWAPLET_PROTECTED");
  if (listed.view() == L"1") return true;
  path = WithoutTrailingBackslash(path);
  const auto below = [&](std::wstring_view entry) {
    entry = WithoutTrailingBackslash(entry);
    return path.size() >= entry.size() && SamePath(path.substr(0, entry.size()), entry) &&
           (path.size() == entry.size() || path[entry.size()] == L'\\');
  };
  const bool excepted =
      AnyListed(listed.view(), [&](std::wstring_view entry) { return entry[0] == L'!' && below(entry.substr(1)); });
  return !excepted &&
         AnyListed(listed.view(), [&](std::wstring_view entry) { return entry[0] != L'!' && below(entry); });
}

bool ReportedAsOutranking(bool& outranks) {
  static const Variable value = ReadVariable(L"TREVALLE_SWAPLET_RANK");
  if (value.view() != L"above-user" && value.view() != L"user") return false;
  outranks = value.view() == L"above-user";
  return true;
}

}  // namespace trevalle::swaplet::win
