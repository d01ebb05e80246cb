#include "shell/engine_settings.h"

#include "program_version.h"
#include "shell/resource_ids.h"
#include "utils/win/png_picture.h"

namespace trevalle::win {

void ApplyTrevalleSettings(TkxVarnel& engine) {
  engine.AutoCheckDelay = 2000;
  engine.InfoFileURL = TREVALLE_INFO_FILE_URL;
  engine.UpdatePublicKey = TREVALLE_UPDATE_PUBLIC_KEY;
  engine.VersionControl = byNumber;
  engine.VersionNumber = TREVALLE_VERSION_TEXT;
  engine.VersionDate = "06/01/2022";
  engine.VersionDateAutoSet = true;
  engine.ShowMessages = TkxVarnelShowMessages::All();
  engine.Wizard.HideFileLocation = true;
  engine.Wizard.Pic118x218 = LoadPngPicture(GetModuleHandleW(nullptr), IDB_WIZARD_PICTURE);
  engine.ShowHostURLonError = true;
}

}  // namespace trevalle::win
