#pragma once
// File times and sizes.
#include <cstdint>
#include <string>

namespace trevalle::win {

// Sets the file's creation, last-write and last-access times to local
// date-times (days since 30 December 1899); -1 leaves a time as it is, and
// so does a date the FAT form cannot hold (before 1980, after 2107). Times
// pass through the FAT form, so their precision is two seconds. Whether the
// times were written.
bool SetFileTimes(const std::string& path, double created, double modified, double accessed);

// The file's size, or -1 when it cannot be opened.
std::int64_t GetFileSize64(const std::string& path);

}  // namespace trevalle::win
