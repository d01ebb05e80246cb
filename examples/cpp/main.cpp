// A Windows program in C++ with "Check for updates", linking the engine
// statically (Trevalle::engine). Its version, info-file address and public
// key come from the build (see examples/CMakeLists.txt).
#include <windows.h>

#include <string>

#include "trevalle_update.hpp"

namespace {

constexpr int kCheckButton = 100;

trevalle_update::Updater updater;
HWND status;

void ShowStatus(const std::string& utf8) {
  std::wstring text(utf8.size() + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), text.data(), static_cast<int>(text.size()))));
  SetWindowTextW(status, text.c_str());
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == kCheckButton) {
        if (const int result = updater.Start(); result != TREVALLE_OK) ShowStatus(updater.ResultText(result));
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"ExampleCpp";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"ExampleCpp", L"Example C++ " EXAMPLE_VERSION_W, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                              CW_USEDEFAULT, 420, 160, nullptr, nullptr, instance, nullptr);
  CreateWindowW(L"BUTTON", L"Check for updates", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 160, 28, window,
                reinterpret_cast<HMENU>(kCheckButton), instance, nullptr);
  status = CreateWindowW(L"STATIC", L"Version " EXAMPLE_VERSION_W, WS_CHILD | WS_VISIBLE, 20, 64, 360, 40, window,
                         nullptr, instance, nullptr);

  trevalle_settings settings;
  trevalle_settings_init(&settings);
  settings.info_file_url = EXAMPLE_INFO_FILE_URL;
  settings.public_key = EXAMPLE_PUBLIC_KEY;
  settings.version_number = EXAMPLE_VERSION;
  settings.show = TREVALLE_SHOW_ALL;
  settings.owner_window = window;
  settings.title = "Example C++";
  // The updater has started Swaplet, which swaps the files once we are gone.
  updater.onCloseRequest = [window] { DestroyWindow(window); };
  updater.onAfterRestart = [](bool quiet) {
    if (quiet) ExitProcess(0);  // after an unattended update that asked for no restart
  };
  updater.onFinished = [](int result, const std::string& detail) {
    ShowStatus(updater.ResultText(result) + " " + detail);
  };
  if (const int result = updater.Create(settings); result != TREVALLE_OK) {
    MessageBoxA(nullptr, updater.ResultText(result).c_str(), "Example C++", MB_ICONERROR);
    return result;
  }

  ShowWindow(window, show);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
