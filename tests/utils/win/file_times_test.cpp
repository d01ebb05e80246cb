#include "utils/win/file_times.h"

#include <gtest/gtest.h>

#include "tests/utils/win/temp_folder.h"
#include "utils/date_time.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

struct Times {
  FILETIME created, accessed, modified;
};

Times ReadTimes(const std::string& path) {
  FileHandle file(CreateFileW(Widen(path).c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  Times t{};
  GetFileTime(file.get(), &t.created, &t.accessed, &t.modified);
  return t;
}

// A stored (universal) file time as the local date-time the user sees.
double LocalDateTime(const FILETIME& time) {
  SYSTEMTIME universal;
  SYSTEMTIME local;
  FileTimeToSystemTime(&time, &universal);
  SystemTimeToTzSpecificLocalTime(nullptr, &universal, &local);
  return *EncodeDate(local.wYear, local.wMonth, local.wDay) +
         *EncodeTime(local.wHour, local.wMinute, local.wSecond, local.wMilliseconds);
}

bool Same(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

constexpr double kSecond = 1.0 / 86400;

TEST(SetFileTimes, StoresTheLocalTimeInTwoSecondSteps) {
  const TempFolder folder;
  const std::string path = folder.Write("a.dat", "x");
  const Times before = ReadTimes(path);
  const double serverTime = *EncodeDate(2023, 7, 14) + *EncodeTime(10, 20, 31);
  ASSERT_TRUE(SetFileTimes(path, serverTime, serverTime, -1));
  const Times after = ReadTimes(path);
  EXPECT_NEAR(LocalDateTime(after.modified), serverTime - kSecond, 1e-7);  // 31 s becomes 30 s
  EXPECT_NEAR(LocalDateTime(after.created), serverTime - kSecond, 1e-7);
  EXPECT_TRUE(Same(after.accessed, before.accessed));
}

TEST(SetFileTimes, KeepsTimesItIsNotGivenOrCannotHold) {
  const TempFolder folder;
  const std::string path = folder.Write("a.dat", "x");
  ASSERT_TRUE(SetFileTimes(path, *EncodeDate(2001, 1, 1), *EncodeDate(2001, 1, 1), *EncodeDate(2001, 1, 1)));
  const Times before = ReadTimes(path);
  ASSERT_TRUE(SetFileTimes(path, -1, -1, -1));
  const Times unchanged = ReadTimes(path);
  EXPECT_TRUE(Same(unchanged.created, before.created));
  EXPECT_TRUE(Same(unchanged.modified, before.modified));
  EXPECT_TRUE(Same(unchanged.accessed, before.accessed));
  ASSERT_TRUE(SetFileTimes(path, *EncodeDate(1979, 12, 31), *EncodeDate(2108, 1, 1), -1));
  EXPECT_TRUE(Same(ReadTimes(path).modified, before.modified));
  EXPECT_FALSE(SetFileTimes(folder.Path() + "missing.dat", 0, 0, 0));
}

TEST(GetFileSize64, GivesTheSizeOrMinusOne) {
  const TempFolder folder;
  EXPECT_EQ(GetFileSize64(folder.Write("a.dat", std::string(70000, 'x'))), 70000);
  EXPECT_EQ(GetFileSize64(folder.Write("empty.dat", "")), 0);
  EXPECT_EQ(GetFileSize64(folder.Path() + "missing.dat"), -1);
  // Open elsewhere without sharing for reading: the size is still read.
  const std::string path = folder.Write("busy.dat", "1234");
  FileHandle busy(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr));
  EXPECT_EQ(GetFileSize64(path), 4);
}

}  // namespace
}  // namespace trevalle::win
