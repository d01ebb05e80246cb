#pragma once
// Pictures kept among the program's resources as PNG (a fraction of the
// bytes of a bitmap), decoded with the system's imaging component.
#include <windows.h>

#include "utils/win/unique_handle.h"

namespace trevalle::win {

// The RCDATA resource `id` of `module`, a PNG, as a 32-bit DIB section;
// none when the resource is missing or cannot be decoded.
GdiObject LoadPngPicture(HMODULE module, WORD id);

}  // namespace trevalle::win
