#pragma once
// What every test of a real window checks besides its own behaviour: the
// dpi it was laid out for, and that nothing in it is cut or covered.
#include <windows.h>

#include <functional>
#include <string>

namespace trevalle::test {

// DriveWhile with the application's own message handling (dialog keys).
void Drive(const std::function<void()>& ui, const std::function<void()>& script);
// A form of ours on screen with the title `title`.
HWND WaitForForm(const std::wstring& title);

// The dpi this run's windows are expected at (96 unless the run was
// started for another).
int ExpectedDpi();
// Design pixels at the expected dpi.
int Px(int designPixels);

// Every visible text fits its control, every control lies inside the client
// area, controls with content do not overlap each other, and a control on a
// group box lies inside it, below its caption.
void ExpectNothingCut(HWND form);

// The child control of `form` showing `text`, of any of our classes.
HWND ControlWithText(HWND form, const std::wstring& text);

// The first visible label of `form` (a message window's message), and its
// picture (icon or bitmap).
HWND MessageLabel(HWND form);
HWND Picture(HWND form);

// The colour of the pixel at the centre of `control` as on screen.
COLORREF CentrePixel(HWND control);

}  // namespace trevalle::test
