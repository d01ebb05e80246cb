#include "dialogs/ui/edit.h"

#include <commctrl.h>

#include "dialogs/ui/dpi.h"
#include "dialogs/ui/form.h"

namespace trevalle::ui {
namespace {

DWORD StyleOf(const EditOptions& options) {
  DWORD style = options.tabStop ? WS_TABSTOP : 0;
  if (options.readOnly) style |= ES_READONLY;
  switch (options.kind) {
    case EditOptions::Kind::SingleLine: return style | ES_AUTOHSCROLL;
    case EditOptions::Kind::Password: return style | ES_AUTOHSCROLL | ES_PASSWORD;
    case EditOptions::Kind::MultiLine: return style | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
  }
  return style;
}

}  // namespace

Edit::Edit(Form& form, Control* parent, const Bounds& bounds, EditOptions options)
    : Control(form, parent, bounds,
              {L"EDIT", StyleOf(options), static_cast<DWORD>(options.border ? WS_EX_CLIENTEDGE : 0),
               options.leftToRight}),
      lineHeight_(options.lineHeight) {
  if (options.kind == EditOptions::Kind::Password) {
    SendMessageW(Handle(), EM_SETPASSWORDCHAR, options.passwordChar, 0);
  }
  SetWindowSubclass(Handle(), KeyHook, 1, reinterpret_cast<DWORD_PTR>(this));
}

Edit::~Edit() {
  if (Handle()) RemoveWindowSubclass(Handle(), KeyHook, 1);
}

std::optional<SIZE> Edit::MeasuredSize(int dpi) const {
  if (!lineHeight_ || !Handle()) return std::nullopt;
  HDC dc = GetDC(Handle());
  const HGDIOBJ previous = SelectObject(dc, OwnerForm().FontFor(Font()));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, previous);
  ReleaseDC(Handle(), dc);
  return SIZE{Scale(Control::GetBounds().width, dpi), metrics.tmHeight};
}

void Edit::SetLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? L"\r\n" : L"") + lines[i];
  SetText(text);
}

LRESULT CALLBACK Edit::KeyHook(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR /*id*/,
                               DWORD_PTR self) {
  auto* edit = reinterpret_cast<Edit*>(self);
  if (message == WM_CHAR && edit->OnKeyPress) {
    auto key = static_cast<wchar_t>(wParam);
    edit->OnKeyPress(key);
    if (key == 0) return 0;
    wParam = key;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace trevalle::ui
