#include "utils/path_placeholders.h"

#include <gtest/gtest.h>

#include <vector>

namespace trevalle {
namespace {

// Drive letters in index order, so a result shows which folder was used.
std::string Folder(int index) { return std::string(1, static_cast<char>('A' + index)) + ":\\"; }

TEST(ExpandPathPlaceholders, ReplacesEachPlaceholderByItsFolder) {
  for (std::size_t i = 0; i < kPathPlaceholders.size(); ++i) {
    const std::string target = std::string(kPathPlaceholders[i]) + "x.dat";
    EXPECT_EQ(ExpandPathPlaceholders(target, Folder), Folder(static_cast<int>(i)) + "x.dat") << target;
  }
}

TEST(ExpandPathPlaceholders, CasesOfTheTargetRule) {
  const auto app = [](int index) { return index == 0 ? std::string("C:\\App\\") : Folder(index); };
  const struct {
    const char* target;
    const char* expanded;
  } cases[] = {
      {"%CURRENT%lib.dll", "C:\\App\\lib.dll"},
      {"lib.dll", "C:\\App\\lib.dll"},
      {"D:\\data\\x.dat", "D:\\data\\x.dat"},
      {"\\\\server\\share\\x", "C:\\App\\\\\\server\\share\\x"},  // UNC: no ":" second
      {"%current%\\x", "C:\\App\\\\x"},                           // doubled backslash
      {"%Temp%a\\%TEMP%b", "I:\\a\\I:\\b"},                     // every occurrence
      {"%fonts%%desktop%", "M:\\B:\\"},
      {"ab", "ab"},                                               // too short to change
      {"\xC3\xA9x", "\xC3\xA9x"},                                 // two characters, three bytes
      {"%unknown%x", "C:\\App\\%unknown%x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPathPlaceholders(c.target, app), c.expanded) << c.target;
}

TEST(ExpandPathPlaceholders, AsksOnlyForTheFoldersItNeeds) {
  std::vector<int> asked;
  const auto lookup = [&](int index) {
    asked.push_back(index);
    return Folder(index);
  };
  ExpandPathPlaceholders("%system%a\\%desktop%b", lookup);
  EXPECT_EQ(asked, (std::vector<int>{1, 7}));
}

}  // namespace
}  // namespace trevalle
