#pragma once
// A static text. Auto-sized, it takes the size its text needs: the width of
// its longest line, or with word wrap its set width and the height of the
// wrapped text. Ampersands show as they are. Without text it shows nothing
// and covers nothing.
#include "dialogs/ui/control.h"

namespace trevalle::ui {

struct LabelOptions {
  bool wordWrap = false;
  bool autoSize = true;
};

class Label : public Control {
 public:
  Label(Form& form, Control* parent, const Bounds& bounds, LabelOptions options = {});

  Bounds GetBounds() const override;
  void SetAutoSize(bool autoSize);

 private:
  std::optional<SIZE> MeasuredSize(int dpi) const override;
  std::wstring ShownText(const std::wstring& text) const override;
  void TextChanged() override { ApplyLayout(); }
  bool HasContent() const override { return GetWindowTextLengthW(Handle()) > 0; }

  LabelOptions options_;
};

}  // namespace trevalle::ui
