#pragma once
// The module (program or DLL) whose code is running: its resources (texts,
// pictures, Swaplet) and its window classes belong to it. A program that
// links the engine statically gets itself; trevalle_update.dll gets the DLL.
#include <windows.h>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace trevalle::win {

inline HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace trevalle::win
