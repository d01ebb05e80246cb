#pragma once
// A font by name and height in pixels at 96 dpi, created for a window's dpi.
#include <windows.h>

#include <compare>
#include <string>

#include "utils/win/unique_handle.h"

namespace trevalle::ui {

struct FontSpec {
  std::wstring face;
  int height = 11;  // character height in pixels at 96 dpi (11 = 8 pt)
  bool bold = false;
  bool italic = false;

  auto operator<=>(const FontSpec&) const = default;
};

// The dialog font at 8 pt. "MS Shell Dlg 2" is the system's alias for its
// scalable dialog face (Tahoma, linked to the fonts of other scripts), which
// keeps the classic 8 pt metrics but stays sharp at any dpi, where the old
// bitmap "MS Sans Serif" only has a few pixel sizes.
FontSpec DialogFont(int height = 11);

win::GdiObject CreateFontFor(const FontSpec& spec, int dpi);

}  // namespace trevalle::ui
