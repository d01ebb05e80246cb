#include "shell/main_form.h"

#include "dialogs/win/texts.h"
#include "program_version.h"
#include "shell/engine_settings.h"
#include "shell/resource_ids.h"
#include "utils/win/application.h"
#include "utils/win/png_picture.h"

namespace trevalle::win {
namespace {

constexpr wchar_t kSupportNumber[] = L"1-800-555-0142";

ui::FormOptions MainFormOptions() {
  ui::FormOptions options;
  options.clientWidth = 443;
  options.clientHeight = 233;
  options.font = {L"Tahoma", 11};
  options.rightToLeft = TextsReadRightToLeft();
  return options;
}

IconHandle LoadProgramIcon(int metricX, int metricY) {
  return IconHandle(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TREVALLE), IMAGE_ICON,
                                                  GetSystemMetrics(metricX), GetSystemMetrics(metricY), 0)));
}

}  // namespace

TMainForm::TMainForm()
    : ui::Form(MainFormOptions()),
      Button1(Add<ui::Button>(nullptr, ui::Bounds{168, 176, 75, 25}, L"Download")),
      Memo1(Add<ui::Edit>(nullptr, ui::Bounds{40, 32, 353, 105},
                          // Its text is English in every language.
                          ui::EditOptions{.kind = ui::EditOptions::Kind::MultiLine, .leftToRight = true})),
      bigIcon_(LoadProgramIcon(SM_CXICON, SM_CYICON)),
      smallIcon_(LoadProgramIcon(SM_CXSMICON, SM_CYSMICON)) {
  SetCaption(L"Trevalle Web Install");
  SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  Memo1.SetLines({
      L"Thank you for completing the Trevalle Web Install.",
      L"",
      L"Please click the Download button below to obtain the latest release of",
      L"Trevalle.",
      L"",
      std::wstring(L"For Technical support call ") + kSupportNumber + L" (toll-free)",
      L"",
  });
  Button1.OnClick = [this] { OnDownLoadClick(); };
  // Closing the window ends the program.
  OnClose = [](ui::CloseAction& action) {
    action = ui::CloseAction::Hide;
    Application::Instance().Terminate();
  };
  ConfigureVarnel();
}

void TMainForm::ConfigureVarnel() {
  ApplyTrevalleSettings(Varnel);
  Varnel.Loaded();
}

void TMainForm::OnDownLoadClick() {
  // Returns at once; the run goes on in the engine's handlers.
  Varnel.CheckUpdate(false);
}

}  // namespace trevalle::win
