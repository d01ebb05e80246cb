#pragma once
// The hidden window of the main thread through which workers have methods
// run there. It exists while at least one thread object lives; the first
// thread object must be made on the main thread, which then owns it.
#include <windows.h>

namespace trevalle::win {

// wParam 0, lParam the RunState that asks.
inline constexpr UINT kSyncMessage = 0x8FFF;
inline constexpr wchar_t kThreadWindowClass[] = L"TkxThreadWindow";

void AddThreadWindowRef();
void ReleaseThreadWindowRef();

// The window, or null while no thread object lives.
HWND ThreadWindow();
int ThreadWindowRefCount();
// Whether the calling thread is the one that owns the window.
bool OnThreadWindowThread();

}  // namespace trevalle::win
