/*
 * Finds this process's windows by polling the desktop, then reads and operates them with window
 * messages from a script thread. The waiting functions all go through WaitUntil, and those that
 * look for a window repeat a full top-level search on each poll. Reads and SetText are sent and
 * block until the window's thread answers, while clicks, keys and closes are posted and return at
 * once. DriveWhile joins the two sides: the ui thread must keep serving messages until the script
 * has ended, or a sent message would never be answered.
 */
#include "tests/support/driver/driver.h"

#include <exception>
#include <thread>

namespace trevalle::test {
namespace {

struct WindowSearch {
  std::function<bool(HWND)> match;
  HWND found = nullptr;
};

// EnumWindows stops at the first FALSE, so the first match wins. The process and visibility tests
// come before `match`, which may send WM_GETTEXT: another program's hung window could otherwise
// block the search.
BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<WindowSearch*>(data);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) && search->match(window)) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND FindTopWindow(const std::function<bool(HWND)>& match) {
  WindowSearch search{match};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
  return TRUE;
}

}  // namespace

// `done` is tested before the clock, so a condition that already holds succeeds even with a zero
// limit. With kSlowdown 4, a limit of 10 s becomes 40 s.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit * kSlowdown;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(20);
  }
  return true;
}

HWND WaitForWindow(const std::wstring& className, const std::wstring& title, std::chrono::milliseconds limit) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        // The class is compared first, case-sensitively, so only windows of that class are asked
        // for their text.
        found = FindTopWindow([&](HWND w) { return ClassOf(w) == className && (title.empty() || TextOf(w) == title); });
        return found != nullptr;
      },
      limit);
  return found;
}

HWND WaitForMessageBox(HWND owner, std::chrono::milliseconds limit) {
  HWND found = nullptr;
  WaitUntil(
      [&] {
        found = FindTopWindow([&](HWND w) { return ClassOf(w) == L"#32770" && GetWindow(w, GW_OWNER) == owner; });
        return found != nullptr;
      },
      limit);
  return found;
}

bool WaitUntilGone(HWND window, std::chrono::milliseconds limit) {
  // A hidden window counts as gone, even if its handle still exists.
  return WaitUntil([window] { return !IsWindow(window) || !IsWindowVisible(window); }, limit);
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[2048];
  // The count includes the terminating null, so longer text is cut to 2047 characters.
  const LRESULT length = SendMessageW(window, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buffer));
  return std::wstring(buffer, static_cast<size_t>(length));
}

std::wstring ClassOf(HWND window) {
  wchar_t name[256];
  const int length = GetClassNameW(window, name, 256);
  return std::wstring(name, static_cast<size_t>(length > 0 ? length : 0));
}

RECT ClientRectOf(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  return rect;
}

RECT RectInParent(HWND child) {
  RECT rect{};
  GetWindowRect(child, &rect);
  // Treats the RECT as two points and maps them from the screen to the direct parent's client
  // area: a corner at (110, 220) with the parent's client origin at (100, 200) becomes (10, 20).
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<ChildInfo> ChildrenOf(HWND window) {
  std::vector<HWND> handles;
  // EnumChildWindows also descends into children of children, so nested controls are listed too,
  // each with a rectangle relative to its own parent.
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&handles));
  std::vector<ChildInfo> children;
  for (HWND child : handles) {
    children.push_back({child, ClassOf(child), TextOf(child), RectInParent(child), IsWindowVisible(child) != FALSE,
                        IsWindowEnabled(child) != FALSE});
  }
  return children;
}

// The first match in enumeration order is returned. Class names ignore case, as Windows does, but
// text does not; with `exact` false an empty `text` matches any visible child of the class.
HWND FindChild(HWND window, const std::wstring& className, const std::wstring& text, bool exact) {
  for (const ChildInfo& child : ChildrenOf(window)) {
    if (!child.visible || _wcsicmp(child.className.c_str(), className.c_str()) != 0) continue;
    if (exact ? child.text == text : child.text.find(text) != std::wstring::npos) return child.handle;
  }
  return nullptr;
}

// GetFocus would see only the calling thread's focus, so the window's own thread is queried. The
// result is null when nothing there has the focus or the query fails.
HWND FocusOf(HWND window) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
  return info.hwndFocus;
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void PressKey(HWND target, WORD virtualKey) {
  const UINT scan = MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  // Repeat count 1 and the scan code; a key going up also has bits 30 and 31,
  // which make LPARAM negative where it is 32 bits wide.
  const UINT down = 1 | scan << 16;
  PostMessageW(target, WM_KEYDOWN, virtualKey, static_cast<LPARAM>(down));
  PostMessageW(target, WM_KEYUP, virtualKey, static_cast<LPARAM>(down | 3u << 30));
}

void TypeChar(HWND target, wchar_t character) { PostMessageW(target, WM_CHAR, character, 1); }

void SetText(HWND window, const std::wstring& text) {
  // Must be sent, not posted: the pointer to the text has to stay valid until the window has read
  // it.
  SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CloseAll() {
  std::vector<HWND> windows;
  EnumWindows(CollectChild, reinterpret_cast<LPARAM>(&windows));
  for (HWND window : windows) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

void PumpMessages(std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    ServeMessages();
    // Wakes on input or after 10 ms, so the end time is noticed even when no messages arrive.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void ServeMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void DriveWhile(const std::function<void()>& ui, const std::function<void()>& script,
                const std::function<void()>& serveMessages) {
  // Both events are manual-reset: once set they stay set, so it does not matter which side gets
  // there first.
  HANDLE finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE uiReturned = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread driver([&] {
    try {
      script();
    } catch (const std::exception&) {
    }
    // A script that stopped early leaves a modal window open: close what is
    // left so the ui returns.
    while (WaitForSingleObject(uiReturned, static_cast<DWORD>((kWaitLimit * kSlowdown).count())) == WAIT_TIMEOUT) CloseAll();
    SetEvent(finished);
  });
  ui();
  SetEvent(uiReturned);
  // The script may still be at work on windows this thread serves.
  while (MsgWaitForMultipleObjects(1, &finished, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) serveMessages();
  driver.join();
  CloseHandle(uiReturned);
  CloseHandle(finished);
}

}  // namespace trevalle::test
