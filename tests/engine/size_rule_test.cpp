#include "engine/size_rule.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(SizeRule, SkipsOnlyAnUnchangedFileOfAListOfTwoOrMore) {
  constexpr auto always = mfuAlwaysDownload;
  constexpr auto bySize = mfuOnlyIfSizeDifferent;
  const char* program = R"(C:\Trevalle\Trevalle.exe)";
  struct Case {
    const char* what;
    SizeRuleCase input;
    bool fetch;
  } cases[] = {
      {"same size", {bySize, 1000, 2, R"(C:\Trevalle\readme.txt)", program, 1000}, false},
      {"other size", {bySize, 1000, 2, R"(C:\Trevalle\readme.txt)", program, 999}, true},
      {"rule off", {always, 1000, 2, R"(C:\Trevalle\readme.txt)", program, 1000}, true},
      {"one file only", {bySize, 1000, 1, R"(C:\Trevalle\readme.txt)", program, 1000}, true},
      {"no length announced", {bySize, 0, 2, R"(C:\Trevalle\empty.txt)", program, 0}, true},
      {"no local copy", {bySize, 1000, 2, R"(C:\Trevalle\new.txt)", program, std::nullopt}, true},
      {"local copy unreadable", {bySize, 1000, 2, R"(C:\Trevalle\locked.txt)", program, -1}, true},
      {"the program itself", {bySize, 1000, 2, R"(C:\Trevalle\trevalle.EXE)", program, 1000}, true},
      {"same name elsewhere", {bySize, 1000, 3, R"(D:\Other\TREVALLE.exe)", program, 1000}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(ContinueDownloadBySize(c.input), c.fetch) << c.what;
}

}  // namespace
}  // namespace trevalle
