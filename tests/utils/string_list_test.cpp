#include "utils/string_list.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace trevalle {
namespace {

TkxStringList ListOf(std::initializer_list<const char*> entries) {
  TkxStringList list;
  for (const char* e : entries) list.Add(e);
  return list;
}

TEST(TkxStringList, IgnoresAnEntryEqualWithoutRegardToCase) {
  TkxStringList list = ListOf({"a=1", "b=2"});
  EXPECT_EQ(list.Add("A=1"), 0);
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"a=1", "b=2"}));
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.Add("A=1"), 2);
}

TEST(TkxStringList, FollowsTheDuplicatesRule) {
  TkxStringList list = ListOf({"x"});
  list.SetDuplicates(dupAccept);
  EXPECT_EQ(list.Add("X"), 1);
  list.SetDuplicates(dupError);
  try {
    list.Add("x");
    FAIL() << "no error for a duplicate";
  } catch (const StringListError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
  EXPECT_EQ(list.Count(), 2);
}

TEST(TkxStringList, AFullListDropsItsFirstEntrySilently) {
  TkxStringList list = ListOf({"one", "two", "three"});
  list.MaxCount = 3;
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  EXPECT_EQ(list.Add("four"), 2);
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"two", "three", "four"}));
  EXPECT_EQ(changes, 1);  // the insertion only; the drop raises nothing
  list.MaxCount = 0;
  EXPECT_EQ(list.Add("five"), -1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(TkxStringList, SortedListInsertsInOrderAndDropsFromTheFront) {
  TkxStringList list = ListOf({"delta", "Bravo", "charlie"});
  list.SetSorted(true);
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"Bravo", "charlie", "delta"}));
  EXPECT_EQ(list.Add("alpha"), 0);
  EXPECT_EQ(list.Add("CHARLIE"), 2);  // found by the binary search, not added
  list.MaxCount = 4;
  // "echo" belongs at 4; dropping "alpha" moves that to 3.
  EXPECT_EQ(list.Add("echo"), 3);
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"Bravo", "charlie", "delta", "echo"}));
  EXPECT_EQ(list.IndexOf("DELTA"), 2);
  list.Add("k=v");
  EXPECT_THROW(list.SetValuePart(list.IndexOf("k=v"), "x"), StringListError);
}

TEST(TkxStringList, RaisesChangeEventsAroundEachChange) {
  TkxStringList list;
  std::string log;
  list.OnChanging = [&] { log += '<'; };
  list.OnChange = [&] { log += '>'; };
  list.Add("u=a");
  list.SetValuePart(0, "b");
  list.Delete(0);
  list.Clear();  // already empty: nothing changes
  EXPECT_EQ(log, "<><><>");
}

TEST(TkxStringList, SplitsNameAndValueAtTheSeparator) {
  TkxStringList list = ListOf({"u=C:\\x=y", "plain", "end=", "=start"});
  const struct {
    bool fromEnd;
    int index;
    std::size_t pos;
    const char* name;
    const char* value;
  } cases[] = {
      {false, 0, 2, "u", "C:\\x=y"}, {true, 0, 7, "u=C:\\x", "y"}, {false, 1, 0, "plain", ""},
      {false, 2, 4, "end", ""},      {false, 3, 1, "", "start"},
  };
  for (const auto& c : cases) {
    list.SeparatorFromEnd = c.fromEnd;
    EXPECT_EQ(list.SeparatorPos(c.index), c.pos) << c.index;
    EXPECT_EQ(list.NamePart(c.index), c.name) << c.index;
    EXPECT_EQ(list.ValuePart(c.index), c.value) << c.index;
  }
  list.SeparatorFromEnd = false;
  list.Separator = "::";
  EXPECT_EQ(list.NamePart(0), "u=C:\\x=y");
  list.Separator = "";
  EXPECT_EQ(list.SeparatorPos(0), 0u);
  EXPECT_THROW(list.NamePart(4), std::out_of_range);
}

TEST(TkxStringList, SetValuePartKeepsTheNameAndNeedsASeparator) {
  TkxStringList list = ListOf({"plain", "end=", "u=old"});
  list.SetValuePart(0, "x");
  list.SetValuePart(1, "x");
  list.SetValuePart(2, "C:\\new");
  EXPECT_EQ(list.Strings(), (std::vector<std::string>{"plain", "end=x", "u=C:\\new"}));
}

TEST(TkxStringList, ValuesFileHoldsTheNonEmptyValuesWithCRLF) {
  EXPECT_EQ(ListOf({"a=", "b=C:\\t\\b.dat", "c", "d=C:\\t\\d.dat"}).ValuesFileContent(),
            "C:\\t\\b.dat\r\nC:\\t\\d.dat\r\n");
  EXPECT_EQ(ListOf({"a=", "c"}).ValuesFileContent(), "");
}

TEST(LastPos, FindsTheLastWholeOccurrence) {
  EXPECT_EQ(LastPos("=", "a=b=c"), 4u);
  EXPECT_EQ(LastPos("ab", "abab"), 3u);
  EXPECT_EQ(LastPos("abc", "ab"), 0u);
  EXPECT_EQ(LastPos("", "ab"), 0u);
  EXPECT_EQ(LastPos("a", ""), 0u);
}

}  // namespace
}  // namespace trevalle
