#include "utils/command_line.h"

#include <gtest/gtest.h>

namespace trevalle {
namespace {

TEST(SplitCommandLine, TakesRegisteredCommandsApart) {
  const struct {
    const char* command;
    const char* program;
    const char* arguments;
  } cases[] = {
      {R"("C:\Program Files\Web\web.exe" -osint -url "%1")", R"(C:\Program Files\Web\web.exe)", "-osint -url %1"},
      {R"(  "C:\Web\web.exe"  )", R"(C:\Web\web.exe)", ""},
      {R"(C:\Web\web.exe -nohome)", R"(C:\Web\web.exe)", "-nohome"},
      {R"(C:\Web\web.exe /url %1)", R"(C:\Web\web.exe)", "/url %1"},
      {R"(C:\Web\web.exe \url)", R"(C:\Web\web.exe)", "\\url"},
      {R"(C:\Web\web.exe %1)", R"(C:\Web\web.exe)", "%1"},
      {R"(C:\Web\web.exe "%1")", R"(C:\Web\web.exe)", "%1"},
      {R"(rundll32.exe url.dll,FileProtocolHandler %1)", "rundll32.exe", "url.dll,FileProtocolHandler %1"},
      {R"(C:\WINDOWS\system32\rundll32.exe url.dll,FileProtocolHandler %1)", R"(C:\WINDOWS\system32\rundll32.exe)",
       "url.dll,FileProtocolHandler %1"},
      {R"(C:\Web Browser\web.exe)", R"(C:\Web Browser\web.exe)", ""},
      // " -" would leave "C:\My" without extension: the next separator decides.
      {R"(C:\My -Apps\web.exe /u)", R"(C:\My -Apps\web.exe)", "/u"},
      // An argument with ":" after the last "." hides the extension.
      {R"(C:\web.exe -profile C:\p)", R"(C:\web.exe)", "-profile C:\\p"},
      {R"("C:\Web\web.exe)", R"(C:\Web\web.exe)", ""},  // a single quote is dropped
      {R"(web.exe,x)", "web.exe", "x"},
      {"\"\"", "", ""},
  };
  for (const auto& c : cases) {
    std::string program = c.command;
    std::string arguments = "stale";
    SplitCommandLine(program, arguments);
    EXPECT_EQ(program, c.program) << c.command;
    EXPECT_EQ(arguments, c.arguments) << c.command;
  }
}

TEST(SplitCommandLine, ABlankCommandLeavesTheArgumentsAlone) {
  std::string program = " \t ";
  std::string arguments = "kept";
  SplitCommandLine(program, arguments);
  EXPECT_EQ(program, "");
  EXPECT_EQ(arguments, "kept");
}

TEST(FileExtension, IsTheTextFromTheLastDotOfTheName) {
  EXPECT_EQ(FileExtension("C:\\a.b\\web.exe"), ".exe");
  EXPECT_EQ(FileExtension("C:\\a.b\\web"), "");
  EXPECT_EQ(FileExtension("web.exe -p C:\\x"), "");
  EXPECT_EQ(FileExtension("x."), ".");
  EXPECT_EQ(FileExtension(""), "");
}

}  // namespace
}  // namespace trevalle
