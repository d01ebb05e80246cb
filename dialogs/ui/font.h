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

// The dialog font at 8 pt. "MS Shell Dlg" is the system's alias for its
// dialog face: on Western systems the scalable "Microsoft Sans Serif", with
// the metrics of the old bitmap "MS Sans Serif" that the layouts were drawn
// with but sharp at any dpi; on Chinese, Japanese and Korean systems their
// own dialog face, so those scripts show too.
FontSpec DialogFont(int height = 11);

win::GdiObject CreateFontFor(const FontSpec& spec, int dpi);

}  // namespace trevalle::ui
