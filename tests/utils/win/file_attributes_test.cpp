#include "utils/win/file_attributes.h"

#include <gtest/gtest.h>

#include "tests/utils/win/temp_folder.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

using enum TkxFileAttribute;

TEST(ApplyFileAttributes, SetsExactlyTheAttributesOfTheSet) {
  const TempFolder folder;
  const std::string path = folder.Write("a.dat", "x");
  const std::wstring wide = Widen(path);
  ASSERT_TRUE(ApplyFileAttributes(path, {atrArchive, atrHidden, atrReadOnly}));
  EXPECT_EQ(GetFileAttributesW(wide.c_str()),
            DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY});
  ASSERT_TRUE(ApplyFileAttributes(path, {atrArchive}));
  EXPECT_EQ(GetFileAttributesW(wide.c_str()), DWORD{FILE_ATTRIBUTE_ARCHIVE});
  EXPECT_FALSE(ApplyFileAttributes(folder.Path() + "missing.dat", {atrArchive}));
}

}  // namespace
}  // namespace trevalle::win
