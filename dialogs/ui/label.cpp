#include "dialogs/ui/label.h"

#include "dialogs/ui/dpi.h"
#include "dialogs/ui/form.h"

namespace trevalle::ui {

Label::Label(Form& form, Control* parent, const Bounds& bounds, LabelOptions options)
    : Control(form, parent, bounds,
              {L"STATIC", static_cast<DWORD>(SS_NOPREFIX | (options.wordWrap ? SS_LEFT : SS_LEFTNOWORDWRAP))}),
      options_(options) {}

void Label::SetAutoSize(bool autoSize) {
  options_.autoSize = autoSize;
  ApplyLayout();
}

Bounds Label::GetBounds() const {
  Bounds bounds = Control::GetBounds();
  const int dpi = OwnerForm().Dpi();
  if (const auto measured = MeasuredSize(dpi)) {
    bounds.width = Unscale(measured->cx, dpi);
    bounds.height = Unscale(measured->cy, dpi);
  }
  return bounds;
}

std::optional<SIZE> Label::MeasuredSize(int dpi) const {
  if (!options_.autoSize || !Handle()) return std::nullopt;
  // An empty label keeps the height of one line.
  std::wstring text = Text();
  if (text.empty()) text = L" ";
  const int width = Scale(Control::GetBounds().width, dpi);
  RECT rect{0, 0, options_.wordWrap ? width : 0, 0};
  HDC dc = GetDC(Handle());
  const HGDIOBJ previous = SelectObject(dc, OwnerForm().FontFor(Font()));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect,
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | (options_.wordWrap ? DT_WORDBREAK : 0));
  SelectObject(dc, previous);
  ReleaseDC(Handle(), dc);
  if (options_.wordWrap) rect.right = std::max<LONG>(rect.right, width);
  return SIZE{rect.right, rect.bottom};
}

}  // namespace trevalle::ui
