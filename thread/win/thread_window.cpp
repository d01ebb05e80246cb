/*
 * Keeps one shared window alive while references to it exist and uses it to run workers' methods
 * on the thread that created it. A RunState sends kSyncMessage with its own address, and the
 * window procedure hands control back to that object's ServeSynchronize. The count changes under
 * gLock, while the window and its thread ID are atomics read without the lock.
 */
#include "thread/win/thread_window.h"

#include <atomic>
#include <mutex>

#include "thread/win/run_state.h"
#include "utils/win/this_module.h"

namespace trevalle::win {
namespace {

// Constant-initialised and never destroyed, so a release during program
// shutdown still finds it.
std::mutex gLock;
int gRefCount = 0;
std::atomic<HWND> gWindow{nullptr};
std::atomic<DWORD> gWindowThread{0};

LRESULT CALLBACK ThreadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kSyncMessage) return DefWindowProcW(window, message, wParam, lParam);
  // The pointer stays valid because the sender is blocked in SendMessageW until this returns.
  reinterpret_cast<RunState*>(lParam)->ServeSynchronize();
  return 0;
}

HWND CreateThreadWindow() {
  const HINSTANCE instance = ThisModule();
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = ThreadWndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = kThreadWindowClass;
  RegisterClassW(&windowClass);
  // Message-only: it needs no display and takes no part in broadcasts.
  return CreateWindowExW(0, kThreadWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         instance, nullptr);
}

}  // namespace

void AddThreadWindowRef() {
  const std::lock_guard lock(gLock);
  if (gRefCount == 0) {
    gWindow = CreateThreadWindow();
    gWindowThread = GetCurrentThreadId();
  }
  ++gRefCount;
}

void ReleaseThreadWindowRef() {
  const std::lock_guard lock(gLock);
  if (--gRefCount > 0) return;
  // Cleared before destruction, so later ThreadWindow calls get null. DestroyWindow works only on
  // the creating thread.
  if (HWND window = gWindow.exchange(nullptr)) DestroyWindow(window);
  UnregisterClassW(kThreadWindowClass, ThisModule());
  gWindowThread = 0;
}

HWND ThreadWindow() { return gWindow; }

int ThreadWindowRefCount() {
  const std::lock_guard lock(gLock);
  return gRefCount;
}

bool OnThreadWindowThread() { return gWindowThread == GetCurrentThreadId(); }

}  // namespace trevalle::win
