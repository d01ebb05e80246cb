#include "tests/shell/driver/program_windows.h"

#include <commctrl.h>

namespace trevalle::test {
namespace {

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

std::vector<HWND> VisibleTopWindows(DWORD processId) {
  std::vector<HWND> all;
  EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&all));
  std::vector<HWND> found;
  for (HWND window : all) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (IsWindowVisible(window) && (processId == 0 || owner == processId)) found.push_back(window);
  }
  return found;
}

}  // namespace

HWND FindProgramWindow(DWORD processId, const std::wstring& title, const std::wstring& className) {
  for (HWND window : VisibleTopWindows(processId)) {
    if (TextOf(window) == title && (className.empty() || ClassOf(window) == className)) return window;
  }
  return nullptr;
}

HWND WaitForProgramWindow(DWORD processId, const std::wstring& title, const std::wstring& className,
                          std::chrono::milliseconds limit) {
  HWND found = nullptr;
  WaitUntil([&] { return (found = FindProgramWindow(processId, title, className)) != nullptr; }, limit);
  return found;
}

std::vector<HWND> ProgramWindows(DWORD processId) { return VisibleTopWindows(processId); }

std::vector<std::wstring> VisibleTexts(HWND window, const std::wstring& className) {
  std::vector<std::wstring> texts;
  for (const ChildInfo& child : ChildrenOf(window)) {
    if (child.visible && lstrcmpiW(child.className.c_str(), className.c_str()) == 0) texts.push_back(child.text);
  }
  return texts;
}

std::wstring TextStartingWith(HWND window, const std::wstring& prefix) {
  for (const std::wstring& text : VisibleTexts(window, L"Static")) {
    if (text.starts_with(prefix)) return text;
  }
  return {};
}

std::vector<int> ProgressPositions(HWND window) {
  std::vector<int> positions;
  for (const ChildInfo& child : ChildrenOf(window)) {
    if (lstrcmpiW(child.className.c_str(), PROGRESS_CLASSW) == 0) {
      positions.push_back(static_cast<int>(SendMessageW(child.handle, PBM_GETPOS, 0, 0)));
    }
  }
  return positions;
}

std::wstring MessageBoxText(HWND box) {
  HWND text = GetDlgItem(box, 0xFFFF);
  return text ? TextOf(text) : std::wstring();
}

void AnswerMessageBox(HWND box, int buttonId) {
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, buttonId)));
}

}  // namespace trevalle::test
