#include "tools/publish/file_output.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#include <aclapi.h>
#else
#include <sys/stat.h>
#endif

#include "tests/tools/publish/scratch_folder.h"
#include "tools/publish/command_options.h"

namespace trevalle::publish {
namespace {

using test::ScratchFolder;

#ifdef _WIN32
// Whether nobody but the current user (and the system itself, which Wine
// always adds) may open the file.
bool OwnerOnly(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  const std::wstring wide(path.begin(), path.end());
  if (GetNamedSecurityInfoW(wide.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                            &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  alignas(TOKEN_USER) BYTE buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
  CloseHandle(token);
  BYTE systemSid[SECURITY_MAX_SID_SIZE];
  DWORD systemSize = sizeof systemSid;
  CreateWellKnownSid(WinLocalSystemSid, nullptr, systemSid, &systemSize);
  bool only = dacl != nullptr;
  for (WORD i = 0; only && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    GetAce(dacl, i, &ace);
    PSID sid = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    only = static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE ||
           EqualSid(sid, reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid) || EqualSid(sid, systemSid);
  }
  LocalFree(descriptor);
  return only;
}
#else
bool OwnerOnly(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & 0777) == 0600;
}
#endif

TEST(WriteWholeFile, WritesReplacesOrKeepsAndLeavesNoTemporaryFile) {
  const ScratchFolder folder;
  const std::string path = folder.Path("out.txt");
  std::string error;
  ASSERT_TRUE(WriteWholeFile(path, "first", FileAccess::everyone, Existing::refuse, error)) << error;
  EXPECT_FALSE(WriteWholeFile(path, "second", FileAccess::everyone, Existing::refuse, error));
  EXPECT_NE(error.find("already exists"), std::string::npos) << error;
  EXPECT_EQ(ScratchFolder::Read(path), "first");
  ASSERT_TRUE(WriteWholeFile(path, "third", FileAccess::everyone, Existing::replace, error)) << error;
  EXPECT_EQ(ScratchFolder::Read(path), "third");
  EXPECT_FALSE(OwnerOnly(path));
  EXPECT_EQ(folder.Listing(), "out.txt ");

  EXPECT_FALSE(WriteWholeFile(folder.Path("no/such/folder.txt"), "x", FileAccess::everyone, Existing::replace, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(folder.Listing(), "out.txt ");
}

TEST(WriteWholeFile, APrivateFileIsTheOwnersAlone) {
  const ScratchFolder folder;
  std::string error;
  ASSERT_TRUE(WriteWholeFile(folder.Path("key.private"), "secret", FileAccess::ownerOnly, Existing::refuse, error))
      << error;
  EXPECT_TRUE(OwnerOnly(folder.Path("key.private")));
  EXPECT_EQ(ScratchFolder::Read(folder.Path("key.private")), "secret");
}

TEST(CommandOptions, ReadsValuesSwitchesAndPlainArguments) {
  std::string error;
  const auto options = CommandOptions::Parse({"in.txt", "--key", "k", "--json"}, {"--key", "--out"}, {"--json"}, 1, error);
  ASSERT_TRUE(options.has_value()) << error;
  EXPECT_EQ(options->Value("--key"), "k");
  EXPECT_EQ(options->Value("--out"), std::nullopt);
  EXPECT_TRUE(options->Has("--json"));
  EXPECT_EQ(options->Plain(), std::vector<std::string>{"in.txt"});
  const struct {
    std::vector<std::string> arguments;
    const char* error;
  } cases[] = {
      {{"--key"}, "--key needs a value"},
      {{"--key", "a", "--key", "b"}, "--key is given twice"},
      {{"--size", "1"}, "unknown option --size"},
      {{"a", "b"}, "unexpected argument \"b\""},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CommandOptions::Parse(c.arguments, {"--key"}, {}, 1, error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace trevalle::publish
