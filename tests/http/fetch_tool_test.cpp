// trevalle-fetch run as a program under Wine: its JSON lines, exit codes and
// output file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/http/http_test_support.h"
#include "tests/support/process/start_process.h"
#include "utils/win/system_error.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win::testing {
namespace {

struct FetchRun {
  DWORD exitCode = 0;
  std::vector<std::string> lines;
};

std::string FetchProgram() {
  return std::string("Z:") + std::getenv("TREVALLE_BINARY_DIR") + "/tools/fetch/trevalle-fetch.exe";
}

FetchRun RunFetch(const std::string& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  CreatePipe(&readEnd, &writeEnd, &inherit, 0);
  KernelHandle reader(readEnd), writer(writeEnd);
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  test::ProcessStart start;
  start.commandLine = Widen("\"" + FetchProgram() + "\" " + arguments);
  start.inheritHandles = true;
  start.startup.dwFlags = STARTF_USESTDHANDLES;
  start.startup.hStdOutput = writeEnd;
  start.startup.hStdError = writeEnd;
  PROCESS_INFORMATION process{};
  FetchRun run;
  if (!test::StartProcess(start, process)) {
    ADD_FAILURE() << "cannot start " << FetchProgram() << ": " << Narrow(SystemErrorText());
    return run;
  }
  KernelHandle processHandle(process.hProcess), threadHandle(process.hThread);
  writer.reset();
  // Drained while the program runs, so that a full pipe never blocks it.
  std::string output;
  const auto drain = [&] {
    char buffer[4096];
    DWORD available = 0, count = 0;
    while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
           ReadFile(readEnd, buffer, sizeof buffer, &count, nullptr) && count > 0) {
      output.append(buffer, count);
    }
  };
  const DWORD started = GetTickCount();
  while (WaitForSingleObject(process.hProcess, 20) == WAIT_TIMEOUT && GetTickCount() - started < 30000) drain();
  drain();
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    run.lines.push_back(line);
  }
  return run;
}

// The event names, without the status and progress notes.
std::vector<std::string> Outline(const FetchRun& run) {
  std::vector<std::string> names;
  const std::string prefix = "{\"event\":\"";
  for (const std::string& line : run.lines) {
    if (line.rfind(prefix, 0) != 0) continue;
    const std::string name = line.substr(prefix.size(), line.find('"', prefix.size()) - prefix.size());
    if (name != "OnConnectionStatus" && name != "OnReceiveProgress") names.push_back(name);
  }
  return names;
}

TEST(FetchTool, EventsExitCodesAndOutput) {
  const Servers& s = TestServers();
  const std::string output = WorkFolder() + "fetched.bin";
  CreateDirectoryW(Widen(s.www + "/http-tests").c_str(), nullptr);
  WriteFileBytes(s.www + "/http-tests/fetched.bin", Pattern(1000));
  const struct {
    std::string arguments;
    DWORD exitCode;
    std::vector<std::string> events;
    std::string line;  // the start of one line that must be there
  } rows[] = {
      {"\"" + s.Fault("/data?size=50000&seed=2") + "\" -o \"" + output + "\"", 0,
       {"OnRequestPrepared", "OnResponseHeaders", "OnTransferComplete"},
       "{\"event\":\"OnTransferComplete\",\"ContentType\":\"application/octet-stream\",\"TotalBytes\":50000,"
       "\"DataStream\":null}"},
      {"\"" + s.Fault("/cut?size=10000&send=5000") + "\" --progress none", 1,
       {"OnRequestPrepared", "OnResponseHeaders", "OnConnectionBroken", "OnTransferUnfinished"},
       "{\"event\":\"OnConnectionBroken\",\"ContentType\":\"application/octet-stream\",\"TransferSize\":10000,"},
      {"\"" + s.Fault("/auth401?realm=Fetch&size=10") + "\"", 1,
       {"OnRequestPrepared", "OnPasswordRequired", "OnResponseHeaders", "OnHTTPStatusError", "OnTransferUnfinished"},
       "{\"event\":\"OnPasswordRequired\",\"Realm\":\"Fetch\",\"TryAgain\":false}"},
      {"\"" + s.Fault("/auth401?realm=Fetch&size=10") + "\" --user tester --password letmein --show-body", 0,
       {"OnRequestPrepared", "OnResponseHeaders", "OnTransferComplete"},
       "{\"event\":\"OnTransferComplete\",\"ContentType\":\"application/octet-stream\",\"TotalBytes\":10,"},
      {"\"" + s.Fault("/data") + "\" --decline", 1, {"OnRequestPrepared", "OnResponseHeaders", "OnTransferDeclined"},
       ""},
      {"\"" + s.Fault("/data") + "\" --buffer lots", 2, {}, "trevalle-fetch: --buffer: not a number: lots"},
      // The certificate a secure server showed, and why it was refused.
      {"\"" + s.NginxTls("/http-tests/fetched.bin") + "\"", 0,
       {"OnRequestPrepared", "OnServerCertificate", "OnResponseHeaders", "OnTransferComplete"},
       "{\"event\":\"OnServerCertificate\",\"Subject\":\"127.0.0.1\\r\\nTrevalle Test\","
       "\"Issuer\":\"Trevalle Test Authority\\r\\nTrevalle Test\",\"ValidFrom\":\"20"},
      {"\"" + s.NginxTls("/http-tests/fetched.bin", s.expiredTls) + "\"", 1,
       {"OnRequestPrepared", "OnServerCertificate", "OnSecurityFailure", "OnTransferUnfinished"},
       "{\"event\":\"OnSecurityFailure\",\"ErrorCode\":12037,\"Reason\":\"SSL certificate date"},
  };
  for (const auto& row : rows) {
    RemoveFile(output);
    const FetchRun run = RunFetch(row.arguments);
    EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments;
    EXPECT_EQ(Outline(run), row.events) << row.arguments;
    if (!row.line.empty()) {
      const auto starts = [&](const std::string& line) { return line.rfind(row.line, 0) == 0; };
      EXPECT_NE(std::find_if(run.lines.begin(), run.lines.end(), starts), run.lines.end()) << row.arguments;
    }
  }
  RemoveFile(output);
  const FetchRun complete = RunFetch("\"" + s.Fault("/data?size=50000&seed=2") + "\" -o \"" + output + "\"");
  EXPECT_EQ(complete.exitCode, 0u);
  EXPECT_TRUE(ReadFileBytes(output) == Pattern(50000, 2));
  RemoveFile(output);
}

TEST(FetchTool, ResumeAutoGoesOnThroughBreaksAndSaysWhatTheServerMadeOfEachResume) {
  const Servers& s = TestServers();
  const std::string output = WorkFolder() + "resumed.bin";
  const std::string nonce = std::to_string(GetTickCount64());
  const struct {
    std::string query;
    std::vector<std::string> decisions;
  } rows[] = {
      {"cutat=30,60,90", {"resumed", "resumed", "resumed"}},
      {"cutat=50&cuts=1&ranges=0", {"started over"}},
  };
  for (const auto& row : rows) {
    RemoveFile(output);
    const std::string url = s.Fault("/data?size=2000000&seed=3&nonce=" + nonce + "&" + row.query);
    const FetchRun run = RunFetch("\"" + url + "\" -o \"" + output + "\" --resume auto --progress none");
    EXPECT_EQ(run.exitCode, 0u) << row.query;
    std::vector<std::string> decisions;
    const std::string prefix = "{\"resume\":{\"file\":";
    for (const std::string& line : run.lines) {
      if (line.rfind(prefix, 0) != 0) continue;
      EXPECT_NE(line.find("\"from\":"), std::string::npos) << line;
      const std::size_t at = line.find("\"decision\":\"") + 12;
      decisions.push_back(line.substr(at, line.find('"', at) - at));
    }
    EXPECT_EQ(decisions, row.decisions) << row.query;
    EXPECT_TRUE(ReadFileBytes(output) == Pattern(2000000, 3)) << row.query;
  }
  RemoveFile(output);
}

}  // namespace
}  // namespace trevalle::win::testing
