// What Trevalle.exe carries: Swaplet packed, expanding to its file byte for
// byte; the icons each with their own images; the pictures, the text table,
// the version and the manifest.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string_view>

#include "dialogs/win/text_table.h"
#include "tests/shell/e2e/scene.h"
#include "utils/inflate.h"
#include "utils/win/png_picture.h"
#include "utils/win/resources.h"
#include "utils/win/unique_handle.h"

namespace trevalle::test {
namespace {

using ::testing::HasSubstr;

class ProgramFile : public ::testing::Test {
 protected:
  std::string_view Resource(LPCWSTR name, LPCWSTR type) const {
    return win::ResourceBytes(module_.get(), name, type);
  }

  const win::ModuleHandle module_{
      LoadLibraryExW(TrevalleExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)};
};

#pragma pack(push, 2)
struct IconDirectoryEntry {
  BYTE width, height, colors, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

TEST_F(ProgramFile, CarriesSwapletPackedAndWhole) {
  ASSERT_TRUE(module_);
  const std::string_view packed = Resource(L"KXUPG", L"KXUPG");
  const std::string swaplet = ReadBytes(FromUnixPath(SWAPLET_EXE_UNIX));
  EXPECT_LT(packed.size(), swaplet.size() * 2 / 3);
  EXPECT_EQ(UnpackBytes(packed), swaplet);
}

TEST_F(ProgramFile, EveryIconGroupHasImagesOfItsOwn) {
  ASSERT_TRUE(module_);
  std::map<WORD, int> users;
  for (int group : {1, 201, 202}) {  // the program's, the question's, the password window's
    const std::string_view directory = Resource(MAKEINTRESOURCEW(group), RT_GROUP_ICON);
    ASSERT_GE(directory.size(), 6u) << group;
    const WORD count = *reinterpret_cast<const WORD*>(directory.data() + 4);
    ASSERT_EQ(directory.size(), 6u + count * sizeof(IconDirectoryEntry)) << group;
    for (WORD i = 0; i < count; ++i) {
      const auto* entry = reinterpret_cast<const IconDirectoryEntry*>(directory.data() + 6) + i;
      ++users[entry->id];
      EXPECT_EQ(Resource(MAKEINTRESOURCEW(entry->id), RT_ICON).size(), entry->bytes) << group << " image " << i;
    }
  }
  for (const auto& [id, count] : users) EXPECT_EQ(count, 1) << "icon image " << id << " shared";
}

TEST_F(ProgramFile, BothWizardPicturesDecodeAtTheirSize) {
  ASSERT_TRUE(module_);
  for (int id : {100, 200}) {  // the program's own, the wizard's default
    const win::GdiObject picture = win::LoadPngPicture(module_.get(), static_cast<WORD>(id));
    BITMAP info{};
    ASSERT_TRUE(picture && GetObjectW(picture.get(), sizeof info, &info)) << id;
    EXPECT_EQ(info.bmWidth, 118) << id;
    EXPECT_EQ(info.bmHeight, 218) << id;
  }
}

TEST_F(ProgramFile, DeclaresItsVersionAndStartsWithTheUsersRights) {
  ASSERT_TRUE(module_);
  EXPECT_EQ(FileVersionOf(TrevalleExe()), "1.0");
  const std::string_view manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
  EXPECT_THAT(std::string(manifest), HasSubstr("level=\"asInvoker\""));
  EXPECT_THAT(std::string(manifest), HasSubstr("Microsoft.Windows.Common-Controls"));
  // The text table of every language: key 1 of the first and the last.
  const win::TextTable texts = win::TextTable::FromModule(module_.get());
  EXPECT_EQ(texts.Find(41001), L"Downloading files...");
  EXPECT_FALSE(texts.Find(43451).empty());
}

}  // namespace
}  // namespace trevalle::test
