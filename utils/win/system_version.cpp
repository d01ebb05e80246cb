#include "utils/win/system_version.h"

#include <windows.h>

#include "utils/win/sized_record.h"

namespace trevalle::win {

bool IsVistaOrLater() {
  OSVERSIONINFOW info;
  ClearSizedRecord(info);
  return GetVersionExW(&info) && info.dwMajorVersion >= 6;
}

}  // namespace trevalle::win
