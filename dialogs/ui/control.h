#pragma once
// The base of every control of a form. Positions are design pixels at 96 dpi
// relative to the control's parent control (a group box or panel) or to the
// form's client area; the form turns them into device pixels. All controls
// are windows of the form itself: a parent control only places and hides
// its children, so their notifications all reach the form.
#include <windows.h>

#include <optional>
#include <string>

#include "dialogs/ui/font.h"

namespace trevalle::ui {

class Form;

struct Bounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

class Control {
 public:
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;
  virtual ~Control();

  HWND Handle() const { return handle_; }
  int Id() const { return id_; }
  Form& OwnerForm() const { return form_; }
  Control* Parent() const { return parent_; }

  // Design bounds relative to the parent; auto-sized controls report the
  // size that their text needs.
  virtual Bounds GetBounds() const { return bounds_; }
  void SetBounds(const Bounds& bounds);
  int Left() const { return GetBounds().left; }
  int Top() const { return GetBounds().top; }
  int Width() const { return GetBounds().width; }
  int Height() const { return GetBounds().height; }
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);

  // The control's own flag; it shows only while its parents show too.
  bool Visible() const { return visible_; }
  bool Showing() const;
  void SetVisible(bool visible);

  bool Enabled() const;
  void SetEnabled(bool enabled);

  std::wstring Text() const;
  void SetText(const std::wstring& text);

  // The form's font unless set here.
  const FontSpec& Font() const;
  void SetFont(FontSpec font);

  // Text and background from the system colour indices (COLOR_...).
  void SetColors(int textColor, int backgroundColor);

  void Focus();

  // Containers and decorations lie under every other control, so what is
  // placed on them is never painted over (all controls clip their siblings).
  virtual bool Background() const { return false; }

  // Device rectangle in the form's client area at `dpi`.
  virtual RECT DeviceRect(int dpi) const;
  // Places, sizes, fonts and shows or hides the window at the form's dpi.
  void ApplyLayout();

 protected:
  struct WindowKind {
    const wchar_t* className;
    DWORD style;
    DWORD exStyle = 0;
    // Content that reads left to right in every language (an address, a
    // text that is not translated): on a mirrored form the control moves to
    // its mirrored place but its own content is not mirrored.
    bool leftToRight = false;
  };
  Control(Form& form, Control* parent, const Bounds& bounds, const WindowKind& kind);

  // The text as the window shows it.
  virtual std::wstring ShownText(const std::wstring& text) const { return text; }
  // DrawText flags for the control's reading order.
  UINT ReadingOrderFlags() const;

  // Auto-sized controls measure their text at `dpi`.
  virtual std::optional<SIZE> MeasuredSize(int /*dpi*/) const { return std::nullopt; }
  // False while the control has nothing to show: its window then stays
  // hidden and covers nothing.
  virtual bool HasContent() const { return true; }
  virtual void TextChanged() {}

 private:
  friend class Form;
  // Notifications that the form passes on.
  virtual void Command(WORD /*code*/) {}
  // Enter while this control has the focus and the form has no default
  // button: most controls ignore it, a button clicks.
  virtual void EnterPressed() {}
  virtual void DrawItem(const DRAWITEMSTRUCT& /*item*/) {}
  HBRUSH ControlColor(HDC dc) const;

  POINT DesignOrigin() const;

  Form& form_;
  Control* parent_;
  HWND handle_ = nullptr;
  int id_;
  Bounds bounds_;
  bool visible_ = true;
  std::optional<FontSpec> font_;
  std::optional<std::pair<int, int>> colors_;
};

}  // namespace trevalle::ui
