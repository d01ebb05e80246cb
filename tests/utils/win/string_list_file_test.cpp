/*
 * Checks SaveValuesToFile through real files in a TempFolder made for each test. A TkxStringList
 * gets name=value entries and is saved; the resulting bytes, or only the returned result for a
 * path that cannot be created, are then compared.
 */
#include "utils/win/string_list_file.h"

#include <gtest/gtest.h>

#include "tests/utils/win/temp_folder.h"

namespace trevalle::win {
namespace {

TEST(SaveValuesToFile, WritesOnlyTheValuesEachWithCRLF) {
  const TempFolder folder;
  const std::string path = folder.Write("UpgraderQueue.txt", "old content that must go");
  TkxStringList list;
  // "a=" has nothing after the '=' and "c" has no '=' at all, so of the four entries only b and d
  // give a line.
  for (const char* e : {"a=", "b=C:\\t\\b.dat", "c", "d=C:\\t\\d.dat"}) list.Add(e);
  ASSERT_TRUE(SaveValuesToFile(list, path));
  EXPECT_EQ(TempFolder::Read(path), "C:\\t\\b.dat\r\nC:\\t\\d.dat\r\n");
}

TEST(SaveValuesToFile, ListWithoutValuesLeavesTheFileAlone) {
  const TempFolder folder;
  const std::string existing = folder.Write("queue.txt", "keep");
  TkxStringList list;
  list.Add("http://x/a");
  list.Add("b=");
  EXPECT_TRUE(SaveValuesToFile(list, existing));
  EXPECT_EQ(TempFolder::Read(existing), "keep");
  EXPECT_TRUE(SaveValuesToFile(list, folder.Path() + "new.txt"));
  EXPECT_EQ(TempFolder::Read(folder.Path() + "new.txt"), "<missing>");
}

TEST(SaveValuesToFile, WritesTheSystemCodePage) {
  // The expected byte E9 is the e-acute of code page 1252; under another code page the same text
  // would give other bytes.
  if (GetACP() != 1252) GTEST_SKIP() << "needs code page 1252, have " << GetACP();
  const TempFolder folder;
  TkxStringList list;
  list.Add("u=C:\\Caf\xC3\xA9\\a.dat");  // UTF-8 e-acute
  ASSERT_TRUE(SaveValuesToFile(list, folder.Path() + "q.txt"));
  EXPECT_EQ(TempFolder::Read(folder.Path() + "q.txt"), "C:\\Caf\xE9\\a.dat\r\n");
}

TEST(SaveValuesToFile, ReportsAFileThatCannotBeCreated) {
  const TempFolder folder;
  TkxStringList list;
  list.Add("u=v");
  EXPECT_FALSE(SaveValuesToFile(list, folder.Path() + "no\\such\\folder\\q.txt"));
}

}  // namespace
}  // namespace trevalle::win
