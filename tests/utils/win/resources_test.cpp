#include "utils/win/resources.h"

#include <gtest/gtest.h>

#include "tests/utils/win/temp_folder.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

std::string Payload() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes + std::string("\r\n\0KXUPG end", 12);
}

TEST(ResourceToStream, WritesTheResourceByteExactAtTheFilesPosition) {
  const TempFolder folder;
  const std::string path = folder.Path() + "Update Trevalle.exe";
  {
    FileHandle file(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file.get(), "head", 4, &written, nullptr));
    EXPECT_TRUE(ResourceToStream(GetModuleHandleW(nullptr), L"KXUPG", L"KXUPG", file.get()));
  }
  EXPECT_EQ(TempFolder::Read(path), "head" + Payload());
}

TEST(ResourceToStream, AppendsToText) {
  std::string out = "x";
  EXPECT_TRUE(ResourceToStream(GetModuleHandleW(nullptr), L"KXUPG", L"KXUPG", out));
  EXPECT_EQ(out, "x" + Payload());
}

TEST(ResourceToStream, FailsWithoutResourceOrFile) {
  std::string out;
  EXPECT_FALSE(ResourceToStream(GetModuleHandleW(nullptr), L"MISSING", L"KXUPG", out));
  EXPECT_EQ(out, "");
  EXPECT_FALSE(ResourceToStream(GetModuleHandleW(nullptr), L"KXUPG", L"KXUPG", INVALID_HANDLE_VALUE));
  // A handle that cannot be written to.
  const TempFolder folder;
  const std::string path = folder.Write("read-only.bin", "");
  FileHandle readOnly(CreateFileW(Widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(ResourceToStream(GetModuleHandleW(nullptr), L"KXUPG", L"KXUPG", readOnly.get()));
}

}  // namespace
}  // namespace trevalle::win
