#include "shell/update_log.h"

#include <windows.h>

#include "utils/date_time.h"
#include "utils/win/folders.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {

UpdateLog::UpdateLog() : path_(GetTempFolder() + "Trevalle-update.log") {}

void UpdateLog::Write(std::string_view text) const {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const CivilDateTime stamp{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
  const std::string line = DateTimeText(stamp, ' ') + ' ' + std::string(text) + "\r\n";
  const FileHandle file(CreateFileW(Widen(path_).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return;
  DWORD written = 0;
  WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace trevalle::win
