#pragma once
// The windows of another program, found by their title and read as a user
// sees them; reading, clicking and waiting come from the shared driver.
#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/driver/driver.h"

namespace trevalle::test {

// A visible top-level window of the process (any process when 0) whose
// title is exactly `title` and, when given, whose class is `className`.
HWND FindProgramWindow(DWORD processId, const std::wstring& title, const std::wstring& className = {});
HWND WaitForProgramWindow(DWORD processId, const std::wstring& title, const std::wstring& className = {},
                          std::chrono::milliseconds limit = kWaitLimit);
std::vector<HWND> ProgramWindows(DWORD processId);

// The texts of the visible children of one class, in z-order.
std::vector<std::wstring> VisibleTexts(HWND window, const std::wstring& className);
// The visible static text that starts with `prefix`, or empty.
std::wstring TextStartingWith(HWND window, const std::wstring& prefix);
// The positions of the progress bars, in z-order.
std::vector<int> ProgressPositions(HWND window);

// A message box's text (its static control 0xFFFF) and a press of one of
// its buttons (IDYES, IDNO, IDOK).
std::wstring MessageBoxText(HWND box);
void AnswerMessageBox(HWND box, int buttonId);

}  // namespace trevalle::test
