#pragma once
// A picture: a bitmap stretched over the control, or an icon drawn at the
// control's size from the best of its images at the form's dpi.
#include "dialogs/ui/control.h"
#include "utils/win/unique_handle.h"

namespace trevalle::ui {

class Image : public Control {
 public:
  Image(Form& form, Control* parent, const Bounds& bounds);

  void SetBitmap(win::GdiObject bitmap);
  // An icon resource of `module`, or with module nullptr a system icon
  // (IDI_ERROR...).
  void SetIcon(HINSTANCE module, WORD iconId);

 private:
  void DrawItem(const DRAWITEMSTRUCT& item) override;
  void DrawBitmap(HDC dc, const RECT& rect) const;
  void DrawIcon(HDC dc, const RECT& rect);

  win::GdiObject bitmap_;
  HINSTANCE iconModule_ = nullptr;
  WORD iconId_ = 0;
  win::IconHandle icon_;
  int iconSize_ = 0;
};

}  // namespace trevalle::ui
