#pragma once
// Drives real windows the way a person or another program would: finds
// them, reads their texts and control positions, clicks and types through
// posted messages. Every wait has a time limit, so a test that goes wrong
// fails instead of hanging.
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace trevalle::test {

using namespace std::chrono_literals;
inline constexpr std::chrono::milliseconds kWaitLimit = 10s;
// The 32-bit build is tested on a 64-bit machine under an emulated
// processor, several times slower: every wait allows that much longer.
inline constexpr int kSlowdown = sizeof(void*) == 4 ? 4 : 1;

// Polls `done` until it holds or the limit (times kSlowdown) passes; true
// when it held.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWaitLimit);

// A visible top-level window of this process with the class `className`
// whose title is `title` (any title when empty); nullptr after the limit.
HWND WaitForWindow(const std::wstring& className, const std::wstring& title = {},
                   std::chrono::milliseconds limit = kWaitLimit);
// The message box (#32770) owned by `owner`.
HWND WaitForMessageBox(HWND owner, std::chrono::milliseconds limit = kWaitLimit);
bool WaitUntilGone(HWND window, std::chrono::milliseconds limit = kWaitLimit);

std::wstring TextOf(HWND window);
std::wstring ClassOf(HWND window);

struct ChildInfo {
  HWND handle;
  std::wstring className;
  std::wstring text;
  RECT rect;  // in the top-level window's client area
  bool visible;
  bool enabled;
};
std::vector<ChildInfo> ChildrenOf(HWND window);
// The visible child of class `className` whose text is `text`, or the
// visible child whose text contains `text` when `exact` is false.
HWND FindChild(HWND window, const std::wstring& className, const std::wstring& text, bool exact = true);
RECT ClientRectOf(HWND window);
RECT RectInParent(HWND child);

// The control with the keyboard focus in `window`'s thread.
HWND FocusOf(HWND window);

// Posted, so a click that opens a modal box does not block the driver.
void Click(HWND button);
void PressKey(HWND target, WORD virtualKey);
void TypeChar(HWND target, wchar_t character);
void SetText(HWND window, const std::wstring& text);

// Handles every message waiting for this thread.
void ServeMessages();

// Runs `ui` on this thread (it may block in a modal loop) while `script`
// drives its windows from another thread; then serves this thread's
// messages until the script ends. When `ui` has not returned some seconds
// after the script ended (a script that stopped early), the remaining
// windows are closed with CloseAll, so `ui` always returns.
// `serveMessages` handles the messages waiting for this thread (the
// program's own loop step, where it has one).
void DriveWhile(const std::function<void()>& ui, const std::function<void()>& script,
                const std::function<void()>& serveMessages = ServeMessages);

// Posts WM_CLOSE to every visible top-level window of this process.
void CloseAll();

// Serves this thread's messages for `duration`.
void PumpMessages(std::chrono::milliseconds duration);

}  // namespace trevalle::test
