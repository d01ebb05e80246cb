#pragma once
// Layouts are designed in pixels at 96 dpi; these scale them to the dpi of
// the window they appear in. The per-monitor functions of newer Windows are
// looked up at run time so the programs still start on older systems.
#include <windows.h>

namespace trevalle::ui {

inline constexpr int kDesignDpi = 96;

// Design pixels to device pixels, and back (rounding up, so a size
// converted back never shrinks).
int Scale(int designPixels, int dpi);
int Unscale(int devicePixels, int dpi);

// The dpi of the monitor `window` is on (the system dpi where Windows has no
// per-monitor dpi).
int DpiOfWindow(HWND window);

// The window rectangle for a client rectangle at `dpi`.
RECT WindowRectForClient(const RECT& client, DWORD style, DWORD exStyle, int dpi);

}  // namespace trevalle::ui
