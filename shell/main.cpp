// Trevalle, the web installer: one small window whose "Download" button lets
// the update engine fetch, install and restart the latest release.
#include <windows.h>

#include "dialogs/win/texts.h"
#include "shell/main_form.h"
#include "utils/win/application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using trevalle::win::Application;
  Application& application = Application::Instance();
  application.SetTitle(L"Trevalle");
  // Before the first window: a right-to-left language mirrors every window.
  trevalle::win::DetectLanguage();
  trevalle::win::TMainForm mainForm;
  application.SetMainWindow(mainForm.Handle());
  mainForm.Show();
  return application.Run();
}
