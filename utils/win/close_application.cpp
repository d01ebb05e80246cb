#include "utils/win/close_application.h"

#include "utils/win/application.h"

namespace trevalle::win {

void CloseApplication() {
  Application& application = Application::Instance();
  if (HWND main = application.MainWindow(); main && IsWindow(main)) SendMessageW(main, WM_CLOSE, 0, 0);
  application.Terminate();
}

}  // namespace trevalle::win
