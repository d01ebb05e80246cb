#include "utils/win/registry.h"

#include <gtest/gtest.h>

#include "tests/utils/win/registry_fixture.h"
#include "utils/win/sized_record.h"
#include "utils/win/system_version.h"

namespace trevalle::win {
namespace {

TEST(RegReadString, ReadsTextValuesAndGivesEmptyForWhatIsMissing) {
  const ScopedRegistryKey key(HKEY_CURRENT_USER, L"Software\\TrevalleTest\\Registry");
  const ScopedRegistryValue named(HKEY_CURRENT_USER, L"Software\\TrevalleTest\\Registry", L"Name",
                                  L"Caf\u00e9 value");
  const ScopedRegistryValue defaulted(HKEY_CURRENT_USER, L"Software\\TrevalleTest\\Registry", L"", L"default");
  const ScopedRegistryValue longer(HKEY_CURRENT_USER, L"Software\\TrevalleTest\\Registry", L"Long",
                                   std::wstring(1500, L'x'));
  EXPECT_EQ(RegReadString("\\\\Software\\TrevalleTest\\Registry", "Name", HKEY_CURRENT_USER), "Caf\xC3\xA9 value");
  EXPECT_EQ(RegReadString("Software\\TrevalleTest\\Registry", "", HKEY_CURRENT_USER), "default");
  EXPECT_EQ(RegReadString("Software\\TrevalleTest\\Registry", "Long", HKEY_CURRENT_USER), std::string(1500, 'x'));
  EXPECT_EQ(RegReadString("Software\\TrevalleTest\\Registry", "Missing", HKEY_CURRENT_USER), "");
  EXPECT_EQ(RegReadString("Software\\TrevalleTest\\NoSuchKey", "Name", HKEY_CURRENT_USER), "");
  EXPECT_TRUE(RegKeyExists("Software\\TrevalleTest\\Registry", HKEY_CURRENT_USER));
  EXPECT_FALSE(RegKeyExists("Software\\TrevalleTest\\NoSuchKey", HKEY_CURRENT_USER));
}

TEST(IsVistaOrLater, HoldsOnEverySystemThisRunsOn) {
  EXPECT_TRUE(IsVistaOrLater());
  OSVERSIONINFOW info;
  info.dwMajorVersion = 99;
  ClearSizedRecord(info);
  EXPECT_EQ(info.dwOSVersionInfoSize, sizeof info);
  EXPECT_EQ(info.dwMajorVersion, 0u);
}

}  // namespace
}  // namespace trevalle::win
