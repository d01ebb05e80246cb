#include "utils/win/browser.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/utils/win/registry_fixture.h"
#include "tests/utils/win/temp_folder.h"
#include "utils/win/app_paths.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// A file type of its own under the classes root, with verbs and commands.
class TestFileType {
 public:
  explicit TestFileType(const wchar_t* extension, const wchar_t* type = L"TrevalleTest.Type")
      : extensionKey_(HKEY_CLASSES_ROOT, extension),
        typeKey_(HKEY_CLASSES_ROOT, type),
        typeName_(HKEY_CLASSES_ROOT, extension, L"", std::wstring(type)),
        type_(type) {}

  // The verb's keys go with the type's key at the end.
  void AddVerb(const std::wstring& verb, const std::wstring& command) {
    const std::wstring key = type_ + L"\\shell\\" + verb + L"\\command";
    values_.push_back(std::make_unique<ScopedRegistryValue>(HKEY_CLASSES_ROOT, key, L"", command));
  }

 private:
  ScopedRegistryKey extensionKey_;
  ScopedRegistryKey typeKey_;
  ScopedRegistryValue typeName_;
  std::wstring type_;
  std::vector<std::unique_ptr<ScopedRegistryValue>> values_;
};

TEST(FindAssociatedProgram, TakesTheProgramOfTheOpenCommand) {
  const struct {
    const wchar_t* command;
    const char* program;
  } cases[] = {
      {LR"("C:\Program Files\Web\web.exe" -osint -url "%1")", R"(C:\Program Files\Web\web.exe)"},
      {LR"(C:\Web\web.exe -nohome)", R"(C:\Web\web.exe)"},
      {LR"(rundll32.exe url.dll,FileProtocolHandler %1)", "rundll32.exe"},
  };
  for (const auto& c : cases) {
    TestFileType type(L".trvtest");
    type.AddVerb(L"open", c.command);
    EXPECT_EQ(FindAssociatedProgram(".trvtest"), c.program);
  }
}

TEST(FindAssociatedProgram, FallsBackToOtherVerbs) {
  {
    TestFileType type(L".trvtest");
    type.AddVerb(L"edit", LR"(C:\edit.exe)");
    type.AddVerb(L"OpenNew", LR"(C:\opennew.exe %1)");
    EXPECT_EQ(FindAssociatedProgram(".trvtest"), R"(C:\opennew.exe)");
  }
  {
    TestFileType type(L".trvtest");
    type.AddVerb(L"print", LR"(C:\print.exe "%1")");
    EXPECT_EQ(FindAssociatedProgram(".trvtest"), R"(C:\print.exe)");
  }
}

TEST(FindAssociatedProgram, GivesEmptyWhenNothingIsRegistered) {
  EXPECT_EQ(FindAssociatedProgram(""), "");
  EXPECT_EQ(FindAssociatedProgram("."), "");
  EXPECT_EQ(FindAssociatedProgram(".trvnothing"), "");
  const ScopedRegistryKey extension(HKEY_CLASSES_ROOT, L".trvtest");
  const ScopedRegistryValue dangling(HKEY_CLASSES_ROOT, L".trvtest", L"", L"TrevalleTest.Missing");
  EXPECT_EQ(FindAssociatedProgram(".trvtest"), "");
}

// OpenURL starts the recording program in place of a browser and returns
// what it was started with.
std::string CommandLineOfOpenURL(const std::string& address, bool useRegisteredBrowser) {
  const TempFolder folder;
  const std::string record = folder.Path() + "command line.txt";
  SetEnvironmentVariableW(L"TREVALLE_RECORD_FILE", Widen(record).c_str());
  OpenURL(address, useRegisteredBrowser);
  for (int i = 0; i < 200 && TempFolder::Read(record) == "<missing>"; ++i) Sleep(50);
  Sleep(50);
  return TempFolder::Read(record);
}

std::wstring RecorderPath() {
  const std::string exe = ModuleExePath();
  return Widen(exe.substr(0, exe.rfind('\\') + 1) + "record_command_line.exe");
}

TEST(OpenURL, OpensTheAddressWithTheRegisteredBrowser) {
  const ScopedRegistryValue html(HKEY_CLASSES_ROOT, L".html", L"", L"TrevalleTest.Html");
  TestFileType type(L".trvhtml", L"TrevalleTest.Html");
  type.AddVerb(L"open", L"\"" + RecorderPath() + L"\" \"%1\"");
  // One quoted argument, blanks, "+" and "&" and all; a quote cannot end it.
  const std::string line = CommandLineOfOpenURL("updates.example.test/news?a=1&b=x y+z\"c", true);
  EXPECT_NE(line.find("record_command_line.exe"), std::string::npos) << line;
  EXPECT_NE(line.find("\"http://updates.example.test/news?a=1&b=x y+z%22c\""), std::string::npos) << line;
}

TEST(OpenURL, OpensOnlyHttpAndHttpsAddresses) {
  // A protocol of another program, registered as the shell would find it.
  const ScopedRegistryKey protocol(HKEY_CLASSES_ROOT, L"trvtest");
  const ScopedRegistryValue url(HKEY_CLASSES_ROOT, L"trvtest", L"URL Protocol", L"");
  const ScopedRegistryValue command(HKEY_CLASSES_ROOT, L"trvtest\\shell\\open\\command", L"",
                                    L"\"" + RecorderPath() + L"\" \"%1\"");
  for (const char* address : {"trvtest://updates.example.test/x", "file:///C:/windows/notepad.exe",
                              "TRVTEST://updates.example.test/x"}) {
    EXPECT_FALSE(OpenURL(address, false)) << address;
    EXPECT_FALSE(OpenURL(address, true)) << address;
  }
}

}  // namespace
}  // namespace trevalle::win
