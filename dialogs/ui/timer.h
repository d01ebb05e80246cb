#pragma once
// A timer of a form: while enabled, OnTimer runs every interval on the
// form's thread.
#include <windows.h>

#include <functional>

namespace trevalle::ui {

class Form;

class Timer {
 public:
  Timer(Form& form, UINT intervalMs, std::function<void()> onTimer);
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;
  ~Timer();

  bool Enabled() const { return enabled_; }
  // Throws when the system has no timer left.
  void SetEnabled(bool enabled);

  UINT_PTR Id() const { return id_; }
  void Fire();

 private:
  Form& form_;
  UINT interval_;
  std::function<void()> onTimer_;
  UINT_PTR id_;
  bool enabled_ = false;
};

}  // namespace trevalle::ui
