#include "swaplet/swap_names.h"

#include <gtest/gtest.h>

#include <string>

namespace trevalle::swaplet {
namespace {

using Path = PathText<char16_t>;

std::string Ascii(const Path& path) {
  std::string ascii;
  for (std::size_t i = 0; i < path.size(); ++i) ascii += static_cast<char>(path[i]);
  return ascii;
}

Path P(const std::string& ascii) {
  Path path;
  for (char c : ascii) {
    const char16_t wide = static_cast<char16_t>(c);
    path.Append(&wide, 1);
  }
  return path;
}

TEST(SwapNames, FolderAndNameOfAPath) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
  };
  for (const Case& c : {Case{"C:\\A B\\a.exe", "C:\\A B\\", "a.exe"}, Case{"a.exe", "", "a.exe"},
                        Case{"C:\\dir\\", "C:\\dir\\", ""}, Case{"", "", ""}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Ascii(FolderOf(P(c.path))), c.folder);
    EXPECT_EQ(Ascii(NameOf(P(c.path))), c.name);
  }
}

TEST(SwapNames, OnlyLowerCaseExeMayReplaceTheTarget) {
  EXPECT_TRUE(MayReplaceTarget(P("setup.exe")));
  EXPECT_TRUE(MayReplaceTarget(P("exe")));
  EXPECT_TRUE(MayReplaceTarget(P("notanexe")));
  EXPECT_FALSE(MayReplaceTarget(P("SETUP.EXE")));
  EXPECT_FALSE(MayReplaceTarget(P("setup.Exe")));
  EXPECT_FALSE(MayReplaceTarget(P("setup.dll")));
  EXPECT_FALSE(MayReplaceTarget(P("xe")));
}

TEST(SwapNames, BackupFolderDropsTheLastFourCharactersOfTheTargetName) {
  struct Case {
    const char* name;
    const char* backup;
  };
  for (const Case& c : {Case{"app.exe", "C:\\A\\app Update Backup\\"}, Case{"abcde", "C:\\A\\a Update Backup\\"},
                        Case{"a.ex", "C:\\A\\ Update Backup\\"}, Case{"ab", "C:\\A\\ Update Backup\\"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Ascii(BackupFolder(P("C:\\A\\"), P(c.name))), c.backup);
  }
}

TEST(SwapNames, FontKindByExtensionInAnyCase) {
  struct Case {
    const char* name;
    FontKind kind;
  };
  for (const Case& c : {Case{"a.ttf", FontKind::kTrueType}, Case{"A.TTF", FontKind::kTrueType},
                        Case{"a.b.TtF", FontKind::kTrueType}, Case{"a.otf", FontKind::kOpenType},
                        Case{"a.OTF", FontKind::kOpenType}, Case{"a.fon", FontKind::kNone},
                        Case{"a.ttc", FontKind::kNone}, Case{"a.ttf.bak", FontKind::kNone},
                        Case{"a.ttff", FontKind::kNone}, Case{"ttf", FontKind::kNone}, Case{".ttf", FontKind::kTrueType}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FontKindOf(P(c.name)), c.kind);
  }
}

// A path that did not fit must never be taken for a shorter one.
TEST(SwapNames, OverflowIsCarriedThroughEveryDerivedPath) {
  Path fits = P(std::string(kPathCapacity - 1, 'a'));
  EXPECT_TRUE(fits.ok());
  Path full = fits;
  full.Append(u"\\b");
  EXPECT_FALSE(full.ok());
  EXPECT_EQ(full.size(), kPathCapacity);
  EXPECT_FALSE(NameOf(full).ok());
  EXPECT_FALSE(FolderOf(full).ok());
  EXPECT_FALSE(BackupFolder(P("C:\\"), full).ok());
  Path joined = P("C:\\");
  joined.Append(full);
  EXPECT_FALSE(joined.ok());
}

}  // namespace
}  // namespace trevalle::swaplet
