#include "dialogs/ui/font.h"

#include <cwchar>

#include "dialogs/ui/dpi.h"

namespace trevalle::ui {

FontSpec DialogFont(int height) { return FontSpec{L"MS Shell Dlg", height}; }

win::GdiObject CreateFontFor(const FontSpec& spec, int dpi) {
  LOGFONTW font{};
  font.lfHeight = -Scale(spec.height, dpi);
  font.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  font.lfItalic = spec.italic ? TRUE : FALSE;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = CLEARTYPE_QUALITY;
  font.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  wcsncpy(font.lfFaceName, spec.face.c_str(), LF_FACESIZE - 1);
  return win::GdiObject(CreateFontIndirectW(&font));
}

}  // namespace trevalle::ui
