// The output file stream: creating, keeping, and opening protected files.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "http/win/file_stream.h"
#include "tests/http/http_test_support.h"
#include "utils/win/wide.h"

namespace trevalle::win::testing {
namespace {

TEST(FileStream, CreateNewEmptiesAndOpenKeeps) {
  const std::string path = WorkFolder() + "stream.bin";
  WriteFileBytes(path, "existing");
  {
    TkxFileStream kept(path, false, false);
    EXPECT_EQ(kept.Size(), 8u);
    char buffer[8];
    EXPECT_EQ(kept.Read(buffer, sizeof buffer), 8u);
    EXPECT_EQ(kept.Write("+more", 5), 5u);
  }
  EXPECT_EQ(ReadFileBytes(path), "existing+more");
  {
    TkxFileStream emptied(path, true, false);
    EXPECT_EQ(emptied.Size(), 0u);
    EXPECT_EQ(emptied.Seek(4), 4u);
  }
  RemoveFile(path);
  { TkxFileStream created(path, false, false); }
  EXPECT_TRUE(FileExists(path));
  RemoveFile(path);
}

TEST(FileStream, ProtectedFilesAreOpenedAndKeepTheirAttributes) {
  for (const DWORD protection : {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_HIDDEN}}) {
    const std::string path = WorkFolder() + "protected.bin";
    WriteFileBytes(path, "old");
    SetFileAttributesW(Widen(path).c_str(), protection);
    {
      TkxFileStream stream(path, true, true);
      EXPECT_EQ(stream.Write("new", 3), 3u);
    }
    EXPECT_EQ(ReadFileBytes(path), "new");
    EXPECT_NE(Attributes(path) & protection, 0u) << protection;
    RemoveFile(path);
  }
}

TEST(FileStream, FailedOpenNamesTheFullPathAndTheReason) {
  SetCurrentDirectoryW(Widen(WorkFolder()).c_str());
  try {
    TkxFileStream stream("missing-folder\\out.bin", true, true);
    FAIL() << "opened";
  } catch (const TkxFileCreateError& error) {
    const std::string message = error.what();
    EXPECT_NE(message.find(WorkFolder() + "missing-folder\\out.bin"), std::string::npos) << message;
    EXPECT_GT(message.size(), WorkFolder().size() + 40) << message;  // and the system's text
  }
}

}  // namespace
}  // namespace trevalle::win::testing
