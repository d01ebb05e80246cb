#include "utils/win/file_times.h"

#include <windows.h>

#include "utils/fat_time.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// A local date-time as the file time (universal time) Windows stores.
void Replace(FILETIME& time, double localDateTime) {
  if (localDateTime == -1) return;
  const auto fat = ToFatDateTime(localDateTime);
  FILETIME local;
  FILETIME universal;
  if (fat && DosDateTimeToFileTime(fat->date, fat->time, &local) && LocalFileTimeToFileTime(&local, &universal)) {
    time = universal;
  }
}

}  // namespace

bool SetFileTimes(const std::string& path, double created, double modified, double accessed) {
  const FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return false;
  FILETIME times[3];
  if (!GetFileTime(file.get(), &times[0], &times[2], &times[1])) return false;
  Replace(times[0], created);
  Replace(times[1], modified);
  Replace(times[2], accessed);
  return SetFileTime(file.get(), &times[0], &times[2], &times[1]) != 0;
}

std::int64_t GetFileSize64(const std::string& path) {
  const FileHandle file(
      CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size)) return -1;
  return size.QuadPart;
}

}  // namespace trevalle::win
