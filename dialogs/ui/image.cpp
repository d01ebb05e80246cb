#include "dialogs/ui/image.h"

#include <commctrl.h>

namespace trevalle::ui {
namespace {

// LoadIconWithScaleDown picks the best image of an icon for a size; it is
// only in the newer common controls, so look it up.
win::IconHandle LoadIconAtSize(HINSTANCE module, WORD id, int size) {
  using LoadScaledFn = HRESULT(WINAPI*)(HINSTANCE, PCWSTR, int, int, HICON*);
  static const auto loadScaled = reinterpret_cast<LoadScaledFn>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"comctl32.dll"), "LoadIconWithScaleDown")));
  HICON icon = nullptr;
  if (loadScaled && SUCCEEDED(loadScaled(module, MAKEINTRESOURCEW(id), size, size, &icon))) {
    return win::IconHandle(icon);
  }
  HANDLE shared = LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, module ? 0 : LR_SHARED);
  if (module) return win::IconHandle(static_cast<HICON>(shared));
  return win::IconHandle(static_cast<HICON>(CopyImage(shared, IMAGE_ICON, size, size, 0)));
}

}  // namespace

Image::Image(Form& form, Control* parent, const Bounds& bounds)
    : Control(form, parent, bounds, {L"STATIC", SS_OWNERDRAW}) {}

void Image::SetBitmap(win::GdiObject bitmap) {
  bitmap_ = std::move(bitmap);
  iconId_ = 0;
  icon_.reset();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void Image::SetIcon(HINSTANCE module, WORD iconId) {
  bitmap_.reset();
  iconModule_ = module;
  iconId_ = iconId;
  icon_.reset();
  InvalidateRect(Handle(), nullptr, TRUE);
}

void Image::DrawItem(const DRAWITEMSTRUCT& item) {
  // On a mirrored form the picture moves to the mirrored place but is not
  // itself turned round.
  if (const DWORD layout = GetLayout(item.hDC); layout & LAYOUT_RTL) {
    SetLayout(item.hDC, layout | LAYOUT_BITMAPORIENTATIONPRESERVED);
  }
  FillRect(item.hDC, &item.rcItem, GetSysColorBrush(COLOR_BTNFACE));
  if (bitmap_) DrawBitmap(item.hDC, item.rcItem);
  if (iconId_) DrawIcon(item.hDC, item.rcItem);
}

void Image::DrawBitmap(HDC dc, const RECT& rect) const {
  BITMAP info{};
  GetObjectW(bitmap_.get(), sizeof info, &info);
  HDC source = CreateCompatibleDC(dc);
  const HGDIOBJ previous = SelectObject(source, bitmap_.get());
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);
  StretchBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, source, 0, 0,
             info.bmWidth, info.bmHeight, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

void Image::DrawIcon(HDC dc, const RECT& rect) {
  const int size = std::min(rect.right - rect.left, rect.bottom - rect.top);
  if (!icon_ || iconSize_ != size) {
    icon_ = LoadIconAtSize(iconModule_, iconId_, size);
    iconSize_ = size;
  }
  DrawIconEx(dc, rect.left, rect.top, icon_.get(), size, size, 0, nullptr, DI_NORMAL);
}

}  // namespace trevalle::ui
