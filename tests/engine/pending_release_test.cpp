#include "engine/pending_release.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(PendingRelease, RecordReadsBackAndADamagedOneNamesNoRelease) {
  PendingRelease record{"ab12", {}};
  EXPECT_TRUE(record.Note("C:\\Prog räm\\a b+.exe.uTMP"));
  EXPECT_TRUE(record.Note("C:\\Temp\\Tool.exe.ueTMP"));
  EXPECT_FALSE(record.Note("C:\\Temp\\Tool.exe.ueTMP"));
  const std::string text = FormatPendingRelease(record);
  EXPECT_EQ(text, "#pending-release ab12\r\nC:\\Prog räm\\a b+.exe.uTMP\r\nC:\\Temp\\Tool.exe.ueTMP\r\n");
  EXPECT_EQ(ParsePendingRelease(text), record);
  // What a run of another release would delete: pending files only.
  EXPECT_EQ(ParsePendingRelease(text + "C:\\Windows\\notepad.exe\r\n\r\n"), record);

  for (const std::string& damaged : {std::string(), std::string("#pending-release \r\n"),
                                    std::string("C:\\a.uTMP\r\n"), text.substr(0, text.size() - 1)}) {
    EXPECT_EQ(ParsePendingRelease(damaged), std::nullopt) << damaged;
  }
}

TEST(PendingRelease, WhatTheNextRunDoesWithAPendingFile) {
  struct Case {
    std::optional<std::uint64_t> sizeOnDisk;
    bool sameRelease;
    PendingFileUse use;
  } cases[] = {
      {std::nullopt, true, PendingFileUse::kFetch}, {0, true, PendingFileUse::kFetch},
      {500, true, PendingFileUse::kResume},        {1000, true, PendingFileUse::kCheck},
      {1001, true, PendingFileUse::kFetch},        {500, false, PendingFileUse::kFetch},
      {1000, false, PendingFileUse::kFetch},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UseOfPendingFile(c.sizeOnDisk, c.sameRelease, 1000), c.use)
        << c.sizeOnDisk.value_or(-1) << " " << c.sameRelease;
  }
}

}  // namespace
}  // namespace trevalle
