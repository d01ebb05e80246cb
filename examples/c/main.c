/* A Windows program in C with "Check for updates", through
 * trevalle_update.dll. Its version, info-file address and public key come
 * from the build (see examples/CMakeLists.txt). */
#include <windows.h>

#include <stdio.h>

#include "trevalle_update.h"

#define ID_CHECK 100

static trevalle_updater* updater;
static HWND status;

static void ShowStatus(const char* utf8) {
  wchar_t text[512];
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, text, 512);
  SetWindowTextW(status, text);
}

/* The updater has started Swaplet: it swaps the files once we are gone. */
static void CloseRequest(void* user) {
  DestroyWindow((HWND)user);
}

static void AfterRestart(void* user, int quiet) {
  (void)user;
  if (!quiet) return;
  /* Restarted after an unattended update that asked for no restart. */
  ExitProcess(0);
}

static void Finished(void* user, int result, const char* detail) {
  char line[512];
  (void)user;
  snprintf(line, sizeof line, "%s %s", trevalle_result_text(result), detail);
  ShowStatus(line);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      if (LOWORD(wParam) == ID_CHECK) {
        int result = trevalle_updater_start(updater);
        if (result != TREVALLE_OK) ShowStatus(trevalle_result_text(result));
      }
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  WNDCLASSW windowClass = {0};
  HWND window;
  MSG msg;
  trevalle_settings settings;
  trevalle_callbacks callbacks = {0};
  int result;
  (void)previous;
  (void)commandLine;

  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(NULL, IDC_ARROW);
  windowClass.hbrBackground = (HBRUSH)(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = L"ExampleC";
  RegisterClassW(&windowClass);
  window = CreateWindowW(L"ExampleC", L"Example C " EXAMPLE_VERSION_W, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                         CW_USEDEFAULT, 420, 160, NULL, NULL, instance, NULL);
  CreateWindowW(L"BUTTON", L"Check for updates", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 20, 20, 160, 28, window,
                (HMENU)ID_CHECK, instance, NULL);
  status = CreateWindowW(L"STATIC", L"Version " EXAMPLE_VERSION_W, WS_CHILD | WS_VISIBLE, 20, 64, 360, 40, window,
                         NULL, instance, NULL);

  trevalle_settings_init(&settings);
  settings.info_file_url = EXAMPLE_INFO_FILE_URL;
  settings.public_key = EXAMPLE_PUBLIC_KEY;
  settings.version_number = EXAMPLE_VERSION;
  settings.show = TREVALLE_SHOW_ALL;
  settings.owner_window = window;
  settings.title = "Example C";
  callbacks.size = sizeof callbacks;
  callbacks.close_request = CloseRequest;
  callbacks.after_restart = AfterRestart;
  callbacks.finished = Finished;
  result = trevalle_updater_create(&settings, &callbacks, window, &updater);
  if (result != TREVALLE_OK) {
    MessageBoxA(NULL, trevalle_result_text(result), "Example C", MB_ICONERROR);
    return result;
  }

  ShowWindow(window, show);
  while (GetMessageW(&msg, NULL, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  trevalle_updater_destroy(updater);
  return 0;
}
