#include "dialogs/ui/control.h"

#include <vector>

#include "dialogs/ui/dpi.h"
#include "dialogs/ui/form.h"
#include "utils/win/this_module.h"

namespace trevalle::ui {

Control::Control(Form& form, Control* parent, const Bounds& bounds, const WindowKind& kind)
    : form_(form), parent_(parent), id_(form.NextControlId()), bounds_(bounds) {
  // A child of a mirrored form inherits the mirrored layout.
  const bool rightToLeft = form.RightToLeft() && !kind.leftToRight;
  handle_ = CreateWindowExW(kind.exStyle | (rightToLeft ? WS_EX_RTLREADING : 0), kind.className, L"",
                            kind.style | WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, form.Handle(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), win::ThisModule(), nullptr);
  if (form.RightToLeft() && kind.leftToRight) {
    SetWindowLongPtrW(handle_, GWL_EXSTYLE, GetWindowLongPtrW(handle_, GWL_EXSTYLE) & ~WS_EX_LAYOUTRTL);
  }
}

UINT Control::ReadingOrderFlags() const {
  return (GetWindowLongPtrW(handle_, GWL_EXSTYLE) & WS_EX_RTLREADING) ? DT_RTLREADING : 0;
}

Control::~Control() {
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

void Control::SetBounds(const Bounds& bounds) {
  bounds_ = bounds;
  form_.LayoutControls();
}
void Control::SetLeft(int left) { SetBounds({left, bounds_.top, bounds_.width, bounds_.height}); }
void Control::SetTop(int top) { SetBounds({bounds_.left, top, bounds_.width, bounds_.height}); }
void Control::SetWidth(int width) { SetBounds({bounds_.left, bounds_.top, width, bounds_.height}); }
void Control::SetHeight(int height) { SetBounds({bounds_.left, bounds_.top, bounds_.width, height}); }

bool Control::Showing() const { return visible_ && (!parent_ || parent_->Showing()); }

void Control::SetVisible(bool visible) {
  visible_ = visible;
  form_.LayoutControls();
}

bool Control::Enabled() const { return IsWindowEnabled(handle_) != FALSE; }
void Control::SetEnabled(bool enabled) { EnableWindow(handle_, enabled ? TRUE : FALSE); }

std::wstring Control::Text() const {
  std::vector<wchar_t> buffer(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1);
  const int length = GetWindowTextW(handle_, buffer.data(), static_cast<int>(buffer.size()));
  return std::wstring(buffer.data(), static_cast<size_t>(length > 0 ? length : 0));
}

void Control::SetText(const std::wstring& text) {
  SetWindowTextW(handle_, ShownText(text).c_str());
  TextChanged();
}

const FontSpec& Control::Font() const { return font_ ? *font_ : form_.Font(); }

void Control::SetFont(FontSpec font) {
  font_ = std::move(font);
  ApplyLayout();
}

void Control::SetColors(int textColor, int backgroundColor) {
  colors_ = {textColor, backgroundColor};
  InvalidateRect(handle_, nullptr, TRUE);
}

HBRUSH Control::ControlColor(HDC dc) const {
  if (!colors_) return nullptr;
  SetTextColor(dc, GetSysColor(colors_->first));
  SetBkColor(dc, GetSysColor(colors_->second));
  return GetSysColorBrush(colors_->second);
}

void Control::Focus() { form_.FocusControl(*this); }

POINT Control::DesignOrigin() const {
  const Bounds own = GetBounds();
  POINT origin{own.left, own.top};
  for (const Control* p = parent_; p; p = p->parent_) {
    const Bounds outer = p->GetBounds();
    origin.x += outer.left;
    origin.y += outer.top;
  }
  return origin;
}

RECT Control::DeviceRect(int dpi) const {
  const POINT origin = DesignOrigin();
  const Bounds own = GetBounds();
  RECT rect{Scale(origin.x, dpi), Scale(origin.y, dpi), Scale(origin.x + own.width, dpi),
            Scale(origin.y + own.height, dpi)};
  if (const auto measured = MeasuredSize(dpi)) {
    rect.right = rect.left + measured->cx;
    rect.bottom = rect.top + measured->cy;
  }
  return rect;
}

void Control::ApplyLayout() {
  if (!handle_) return;
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(form_.FontFor(Font())), FALSE);
  const RECT rect = DeviceRect(form_.Dpi());
  SetWindowPos(handle_, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE | (Showing() && HasContent() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  InvalidateRect(handle_, nullptr, TRUE);
}

}  // namespace trevalle::ui
