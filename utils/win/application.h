#pragma once
// The program's application object: its title, its main window, the one
// message loop and the "terminating" state that nested waits respect.
#include <windows.h>

#include <functional>
#include <string>

namespace trevalle::win {

class Application {
 public:
  static Application& Instance();

  const std::wstring& Title() const { return title_; }
  void SetTitle(std::wstring title) { title_ = std::move(title); }

  HWND MainWindow() const { return mainWindow_; }
  void SetMainWindow(HWND window) { mainWindow_ = window; }

  // Called for every message before it is dispatched; returning true means
  // the filter handled it (dialog keyboard navigation lives here).
  void SetMessageFilter(std::function<bool(MSG&)> filter) { filter_ = std::move(filter); }

  bool Terminated() const { return terminated_; }
  // Ends the message loop once control returns to it.
  void Terminate();

  // Handles every message waiting for this thread, then returns.
  void ProcessMessages();
  // The program's message loop; returns the exit code once terminated.
  int Run();

 private:
  Application() = default;
  void Dispatch(MSG& msg);

  std::wstring title_;
  HWND mainWindow_ = nullptr;
  std::function<bool(MSG&)> filter_;
  bool terminated_ = false;
  int exitCode_ = 0;
};

}  // namespace trevalle::win
