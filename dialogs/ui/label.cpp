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

// A right-to-left label embeds each line in its reading order, so the
// punctuation at the ends of a line and the Latin words, numbers and
// addresses in it stand where a right-to-left reader expects them, whether
// or not the static control passes its reading order on to DrawText (Wine's
// does not).
std::wstring Label::ShownText(const std::wstring& text) const {
  if (!(ReadingOrderFlags() & DT_RTLREADING) || text.empty()) return text;
  constexpr wchar_t kRightToLeftEmbedding = 0x202B;
  constexpr wchar_t kPopDirectionalFormatting = 0x202C;
  std::wstring shown(1, kRightToLeftEmbedding);
  for (const wchar_t c : text) {
    if (c == L'\n') shown += {kPopDirectionalFormatting, L'\n', kRightToLeftEmbedding};
    else shown += c;
  }
  return shown + kPopDirectionalFormatting;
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
            DT_CALCRECT | DT_NOPREFIX | DT_EXPANDTABS | ReadingOrderFlags() | (options_.wordWrap ? DT_WORDBREAK : 0));
  SelectObject(dc, previous);
  ReleaseDC(Handle(), dc);
  if (options_.wordWrap) rect.right = std::max<LONG>(rect.right, width);
  return SIZE{rect.right, rect.bottom};
}

}  // namespace trevalle::ui
