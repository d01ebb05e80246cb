// The hand-off folder as an engine with more rights than the temporary
// folder's other writers takes it. (Wine keeps no access lists, so every
// folder found counts as one others could change; the rule itself is
// utils/win/access_rule.h's, tested on its own.)
#include "engine/win/hand_off_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/engine/win/scratch_folder.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

using testing::ScratchFolder;
using testing::WriteFile;
namespace fs = std::filesystem;

TEST(HandOffFolderHold, AFolderOthersMadeIsMovedAsideAndANewOneHeld) {
  ScratchFolder temp(L"engine-hand-off-folder");
  const fs::path folder = temp.Path() / L"Swaplet 0123456789abcdef";
  fs::create_directory(folder);
  WriteFile(folder / L"UpgraderQueue.txt", "planted");
  HandOffFolderHold hold;
  ASSERT_EQ(hold.Take(Narrow(folder.wstring()) + "\\", true), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_TRUE(fs::is_empty(folder)) << "a new folder, nothing of the planted one";
  // Nothing of what was found is lost or read: it lies beside, as it was.
  int aside = 0;
  for (const auto& entry : fs::directory_iterator(temp.Path())) {
    if (entry.path() != folder && fs::exists(entry.path() / L"UpgraderQueue.txt")) ++aside;
  }
  EXPECT_EQ(aside, 1);
  // Held: nobody renames or deletes it until it is let go.
  const fs::path elsewhere = temp.Path() / L"renamed";
  EXPECT_FALSE(MoveFileExW(folder.c_str(), elsewhere.c_str(), 0));
  EXPECT_EQ(hold.Take(Narrow(folder.wstring()) + "\\", true), std::nullopt) << "taken once a run";
  hold.Release();
  EXPECT_TRUE(MoveFileExW(folder.c_str(), elsewhere.c_str(), 0));
}

TEST(HandOffFolderHold, WithNoMoreRightsTheFolderIsMadeAndWhatIsThereStays) {
  ScratchFolder temp(L"engine-hand-off-folder-user");
  const fs::path folder = temp.Path() / L"sub" / L"Swaplet 0123456789abcdef";
  HandOffFolderHold hold;
  ASSERT_EQ(hold.Take(Narrow(folder.wstring()) + "\\", false), std::nullopt);
  EXPECT_TRUE(fs::is_directory(folder));
  WriteFile(folder / L"file.uTMP", "resumed later");
  ASSERT_EQ(hold.Take(Narrow(folder.wstring()) + "\\", false), std::nullopt);
  EXPECT_TRUE(fs::exists(folder / L"file.uTMP"));
}

// A folder that cannot be made (a file lies where its parent should be):
// the reason names it, and nothing is held.
TEST(HandOffFolderHold, AFolderThatCannotBeMadeSaysWhy) {
  ScratchFolder temp(L"engine-hand-off-folder-blocked");
  WriteFile(temp.Path() / L"Temp Ünïcode +", "a file, not a folder");
  const fs::path folder = temp.Path() / L"Temp Ünïcode +" / L"Swaplet 0123456789abcdef";
  HandOffFolderHold hold;
  const std::optional<std::wstring> failure = hold.Take(Narrow(folder.wstring()) + "\\", true);
  ASSERT_TRUE(failure.has_value());
  EXPECT_NE(failure->find(folder.wstring()), std::wstring::npos) << Narrow(*failure);
  EXPECT_TRUE(hold.Take(Narrow(folder.wstring()) + "\\", true).has_value()) << "nothing held";
}

}  // namespace
}  // namespace trevalle::win
