#pragma once
// The "Trevalle Web Install" window: a short text, the "Download" button and
// the update engine, which does everything else.
#include "dialogs/ui/button.h"
#include "dialogs/ui/edit.h"
#include "dialogs/ui/form.h"
#include "engine/win/varnel.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {

class TMainForm : public ui::Form {
 public:
  TMainForm();

  ui::Button& Button1;
  ui::Edit& Memo1;
  TkxVarnel Varnel;

 private:
  void ConfigureVarnel();
  void OnDownLoadClick();

  IconHandle bigIcon_;
  IconHandle smallIcon_;
};

}  // namespace trevalle::win
