#include "tests/dialogs/window_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "tests/support/driver/driver.h"
#include "utils/win/application.h"

namespace trevalle::test {
namespace {

struct Measured {
  ChildInfo info;
  LONG style;
  SIZE text{};  // the text's extent in the control's font
};

SIZE TextExtent(HWND control, const std::wstring& text, UINT format, int wrapWidth) {
  HDC dc = GetDC(control);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT rect{0, 0, wrapWidth, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_CALCRECT);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return {rect.right, rect.bottom};
}

int LineHeight(HWND control) {
  HDC dc = GetDC(control);
  const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return metrics.tmHeight;
}

bool IsGroupBox(const Measured& c) { return c.info.className == L"Button" && (c.style & BS_TYPEMASK) == BS_GROUPBOX; }
bool IsButton(const Measured& c) { return _wcsicmp(c.info.className.c_str(), L"Button") == 0 && !IsGroupBox(c); }
bool IsStatic(const Measured& c) { return _wcsicmp(c.info.className.c_str(), L"Static") == 0; }
bool IsEdit(const Measured& c) { return _wcsicmp(c.info.className.c_str(), L"Edit") == 0; }
bool IsLabel(const Measured& c) { return IsStatic(c) && (c.style & SS_NOPREFIX); }
bool IsPicture(const Measured& c) { return IsStatic(c) && (c.style & SS_TYPEMASK) == SS_OWNERDRAW; }
// Panels and bevels only carry or separate other controls.
bool IsBackground(const Measured& c) { return IsGroupBox(c) || (IsStatic(c) && !IsLabel(c) && !IsPicture(c)); }

bool Intersect(const RECT& a, const RECT& b) {
  RECT common;
  return IntersectRect(&common, &a, &b) != FALSE;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

std::string Describe(const Measured& c) {
  std::string text(c.info.text.begin(), c.info.text.end());
  for (char& ch : text) if (static_cast<unsigned char>(ch) >= 0x80 || ch == '\n') ch = '?';
  return std::string(c.info.className.begin(), c.info.className.end()) + " \"" + text + "\" at " +
         std::to_string(c.info.rect.left) + "," + std::to_string(c.info.rect.top) + "-" +
         std::to_string(c.info.rect.right) + "," + std::to_string(c.info.rect.bottom);
}

void ExpectTextFits(const Measured& c) {
  const RECT& r = c.info.rect;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (IsLabel(c)) {
    EXPECT_LE(c.text.cx, width) << Describe(c);
    EXPECT_LE(c.text.cy, height) << Describe(c);
  } else if (IsButton(c)) {
    EXPECT_LE(c.text.cx + Px(8), width) << "button text too wide (" << c.text.cx << " px): " << Describe(c);
    EXPECT_LE(c.text.cy + Px(4), height) << "button text too high: " << Describe(c);
  } else if (IsGroupBox(c)) {
    EXPECT_LE(c.text.cx + Px(16), width) << Describe(c);
  } else if (IsEdit(c)) {
    RECT client;
    GetClientRect(c.info.handle, &client);
    EXPECT_LE(LineHeight(c.info.handle), client.bottom) << "edit line cut: " << Describe(c);
  }
}

}  // namespace

void Drive(const std::function<void()>& ui, const std::function<void()>& script) {
  DriveWhile(ui, script, [] { win::Application::Instance().ProcessMessages(); });
}

HWND WaitForForm(const std::wstring& title) { return WaitForWindow(L"TrevalleForm", title); }

int ExpectedDpi() {
  const char* dpi = std::getenv("TREVALLE_TEST_DPI");
  return dpi ? std::atoi(dpi) : 96;
}

int Px(int designPixels) { return MulDiv(designPixels, ExpectedDpi(), 96); }

void ExpectNothingCut(HWND form) {
  const RECT client = ClientRectOf(form);
  std::vector<Measured> shown;
  for (const ChildInfo& info : ChildrenOf(form)) {
    if (!info.visible) continue;
    Measured c{info, GetWindowLongW(info.handle, GWL_STYLE)};
    if (IsLabel(c)) {
      const bool wrap = (c.style & SS_TYPEMASK) == SS_LEFT;
      c.text = TextExtent(info.handle, info.text, DT_NOPREFIX | DT_EXPANDTABS | (wrap ? DT_WORDBREAK : 0),
                          info.rect.right - info.rect.left);
    } else if (IsButton(c) || IsGroupBox(c)) {
      c.text = TextExtent(info.handle, info.text, DT_SINGLELINE, 0);
    }
    shown.push_back(c);
  }
  for (const Measured& c : shown) {
    EXPECT_TRUE(Inside(c.info.rect, client)) << "outside the client area: " << Describe(c);
    ExpectTextFits(c);
  }
  for (size_t i = 0; i < shown.size(); ++i) {
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const Measured& a = shown[i];
      const Measured& b = shown[j];
      if (!IsBackground(a) && !IsBackground(b)) {
        EXPECT_FALSE(Intersect(a.info.rect, b.info.rect)) << Describe(a) << " overlaps " << Describe(b);
      }
      for (const auto& [group, content] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
        if (!IsGroupBox(*group) || IsBackground(*content) || !Intersect(group->info.rect, content->info.rect)) continue;
        RECT interior = group->info.rect;
        interior.top += group->text.cy;
        EXPECT_TRUE(Inside(content->info.rect, interior)) << Describe(*content) << " not inside " << Describe(*group);
      }
    }
  }
}

HWND ControlWithText(HWND form, const std::wstring& text) {
  for (const ChildInfo& info : ChildrenOf(form)) {
    if (info.text == text) return info.handle;
  }
  return nullptr;
}

HWND MessageLabel(HWND form) {
  for (const ChildInfo& child : ChildrenOf(form)) {
    if (child.visible && child.className == L"Static" && (GetWindowLongW(child.handle, GWL_STYLE) & SS_NOPREFIX)) {
      return child.handle;
    }
  }
  return nullptr;
}

HWND Picture(HWND form) {
  for (const ChildInfo& child : ChildrenOf(form)) {
    if ((GetWindowLongW(child.handle, GWL_STYLE) & SS_TYPEMASK) == SS_OWNERDRAW) return child.handle;
  }
  return nullptr;
}

COLORREF CentrePixel(HWND control) {
  RECT rect;
  GetClientRect(control, &rect);
  HDC dc = GetDC(control);
  const COLORREF colour = GetPixel(dc, rect.right / 2, rect.bottom / 2);
  ReleaseDC(control, dc);
  return colour;
}

}  // namespace trevalle::test
