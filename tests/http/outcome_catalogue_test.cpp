// Every outcome a transfer can end in, against the local servers: the exact
// events in the order raised, and what is left on disk.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/http/http_test_support.h"
#include "utils/win/wide.h"

namespace trevalle::win::testing {
namespace {

constexpr std::size_t kSize = 100000;

enum class Disk { kNothing, kComplete, kPartial, kUnchecked };

struct Case {
  const char* name;
  std::function<std::string(const Servers&)> url;
  std::vector<std::string> events;
  Disk disk = Disk::kNothing;
  std::function<void(TkxCustomHTTP&, Recorder&, std::string& output)> setup = nullptr;
  std::string bodyContains = "";
  bool toFile = true;
};

std::string PatternFile() { return TestServers().www + "/http-tests/pattern.bin"; }

class OutcomeCatalogue : public ::testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    CreateDirectoryW(Widen(TestServers().www + "/http-tests").c_str(), nullptr);
    WriteFileBytes(PatternFile(), Pattern(kSize));
  }
};

const std::vector<std::string> kBroken = {"OnResponseHeaders 200", "OnConnectionBroken", "OnTransferUnfinished"};
const std::vector<std::string> kNoResponse = {"OnNoResponse", "OnTransferUnfinished"};

void MissingFolder(TkxCustomHTTP&, Recorder&, std::string& output) {
  output = WorkFolder() + "no-such-folder\\out.bin";
}

// Writes fail at once on /dev/full; no attributes are set on it.
void FullDisk(TkxCustomHTTP& http, Recorder&, std::string& output) {
  output = "Z:\\dev\\full";
  http.OutputFileAttributes.SetIncomplete(TkxOutputFileAttributes::kArchiveOnly);
}

const Case kCases[] = {
    {"NoConnectionHandle", [](const Servers&) { return std::string("http:///nohost"); }, kNoResponse},
    {"HeadersRefused", [](const Servers& s) { return s.Fault("/data"); },
     {"OnTransferUnfinished", "OnNothingToTransfer"}, Disk::kNothing,
     [](TkxCustomHTTP& http, Recorder&, std::string&) { http.RequestHeaders = {"NoColonHere"}; }},
    {"ServerNotReachable", [](const Servers&) { return std::string("http://127.0.0.1:1/file"); }, kNoResponse},
    // Under Wine an unknown authority's chain is reported as incomplete (12057).
    {"CertificateFromUnknownAuthority",
     [](const Servers& s) { return s.NginxTls("/http-tests/pattern.bin", s.strangerTls); },
     {"OnSecurityFailure 12057", "OnTransferUnfinished"}},
    {"CertificateForAnotherHost",
     [](const Servers& s) { return s.NginxTls("/http-tests/pattern.bin", s.wrongHostTls); },
     {"OnSecurityFailure 12038", "OnTransferUnfinished"}},
    {"CertificateExpired", [](const Servers& s) { return s.NginxTls("/http-tests/pattern.bin", s.expiredTls); },
     {"OnSecurityFailure 12037", "OnTransferUnfinished"}},
    {"SecureAddressRedirectedToPlain",
     [](const Servers& s) { return s.NginxTls("/to-http/http-tests/pattern.bin"); },
     {"OnSecurityFailure 12040", "OnTransferUnfinished"}},
    {"SecureRedirectFollowed", [](const Servers& s) { return s.NginxTls("/to-https/http-tests/pattern.bin"); },
     {"OnResponseHeaders 200", "OnTransferComplete"}, Disk::kComplete},
    {"NotFound", [](const Servers& s) { return s.Nginx("/http-tests/missing.bin"); },
     {"OnResponseHeaders 404", "OnHTTPStatusError 404", "OnTransferUnfinished"}, Disk::kNothing, nullptr,
     "404 Not Found"},
    {"ServerErrorWithPage", [](const Servers& s) { return s.Fault("/error500"); },
     {"OnResponseHeaders 500", "OnHTTPStatusError 500", "OnTransferUnfinished"}, Disk::kNothing, nullptr,
     "<h1>500 Internal Server Error</h1>"},
    {"PasswordWithoutHandler", [](const Servers& s) { return s.Nginx("/auth/anything.bin"); },
     {"OnResponseHeaders 401", "OnHTTPStatusError 401", "OnTransferUnfinished"}, Disk::kNothing,
     [](TkxCustomHTTP& http, Recorder&, std::string&) { http.OnPasswordRequired = nullptr; }},
    {"RedirectNotFollowed", [](const Servers& s) { return s.Fault("/redirect?to=/data&code=302"); },
     {"OnResponseHeaders 302", "OnHTTPStatusError 302", "OnTransferUnfinished"}, Disk::kNothing,
     [](TkxCustomHTTP& http, Recorder&, std::string&) {
       http.InternetOptions.insert(TkxInternetOption::ioNoAutoRedirect);
     }},
    {"RangeNotSatisfiableWithoutResume", [](const Servers& s) { return s.Fault("/range416?size=1000"); },
     {"OnResponseHeaders 416", "OnHTTPStatusError 416", "OnTransferUnfinished"}, Disk::kNothing,
     [](TkxCustomHTTP& http, Recorder&, std::string&) { http.Range.StartRange = 2000; }},
    {"Declined", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnResponseHeaders 200", "OnTransferDeclined"}, Disk::kNothing,
     [](TkxCustomHTTP&, Recorder& recorder, std::string&) { recorder.decline = true; }},
    {"FileNotOpenedLengthKnown", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnResponseHeaders 200", "OnOutputFileError 3", "OnTransferUnfinished"}, Disk::kNothing, MissingFolder},
    {"FileNotOpenedNoLength", [](const Servers& s) { return s.Fault("/nolength?size=100000"); },
     {"OnResponseHeaders 200", "OnOutputFileError 3", "OnTransferUnfinished"}, Disk::kNothing, MissingFolder},
    {"BodyCut", [](const Servers& s) { return s.Fault("/cut?size=100000&send=50000"); }, kBroken,
     Disk::kPartial},
    {"BodyCutByReset", [](const Servers& s) { return s.Fault("/cut?size=100000&send=50000&rst=1"); }, kBroken,
     Disk::kPartial},
    {"BodyWithoutLengthDropped",
     [](const Servers& s) { return s.Fault("/nolength?size=100000&drop=1&send=50000"); }, kBroken,
     Disk::kPartial},
    {"ReadTimesOut", [](const Servers& s) { return s.Fault("/stall?size=100000&after=20000&max=5"); }, kBroken,
     Disk::kPartial, [](TkxCustomHTTP& http, Recorder&, std::string&) { http.Timeouts.ReceiveTimeout = 500; }},
    {"DiskFull", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); }, kBroken, Disk::kUnchecked,
     FullDisk},
    {"DiskFullWithoutLength", [](const Servers& s) { return s.Fault("/nolength?size=100000"); }, kBroken,
     Disk::kUnchecked, FullDisk},
    {"Complete", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnResponseHeaders 200", "OnTransferComplete"}, Disk::kComplete},
    {"CompleteWithoutLength", [](const Servers& s) { return s.Fault("/nolength?size=100000"); },
     {"OnResponseHeaders 200", "OnTransferComplete"}, Disk::kComplete},
    {"CompleteIntoMemory", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnResponseHeaders 200", "OnTransferComplete"}, Disk::kNothing, nullptr, "", false},
    {"LocalFile", [](const Servers& s) { return "file:///" + s.www + "/http-tests/pattern.bin"; },
     {"OnTransferComplete"}, Disk::kComplete},
    {"LocalFileMissing", [](const Servers&) { return std::string("file:///C:/no/such/file.bin"); },
     {"OnHTTPStatusError 404", "OnTransferUnfinished"}},
    {"ExceptionInTheWorker", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnTransferUnfinished", "OnNoResponse", "OnTransferUnfinished"}, Disk::kNothing,
     [](TkxCustomHTTP& http, Recorder&, std::string&) {
       http.OnRequestPrepared = [](TkxCustomHTTP&, HINTERNET) { throw std::runtime_error("prepared"); };
     }},
    // Thrown inside the library's status callback, on the far side of its
    // frames: the run ends as for any exception in the worker.
    {"ExceptionInAConnectionStatusHandler", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnTransferUnfinished", "OnNoResponse", "OnTransferUnfinished"}, Disk::kNothing,
     [](TkxCustomHTTP& http, Recorder&, std::string&) {
       http.OnConnectionStatus = [](TkxCustomHTTP&, std::int32_t, const std::string&) {
         throw std::runtime_error("status");
       };
     }},
    {"ExceptionInAProgressHandlerIsDropped", [](const Servers& s) { return s.Nginx("/http-tests/pattern.bin"); },
     {"OnResponseHeaders 200", "OnTransferComplete"}, Disk::kComplete,
     [](TkxCustomHTTP&, Recorder& recorder, std::string&) {
       recorder.afterProgress = [](TkxCustomHTTP&) { throw std::runtime_error("progress"); };
     }},
};

TEST_P(OutcomeCatalogue, EventsAndWhatIsLeftOnDisk) {
  const Case& c = GetParam();
  TkxCustomHTTP http;
  Recorder recorder(http);
  // Observable under Wine, which drops the temporary attribute.
  http.OutputFileAttributes.SetIncomplete({TkxFileAttribute::atrArchive, TkxFileAttribute::atrHidden});
  std::string output = WorkFolder() + c.name + ".bin";
  if (c.setup) c.setup(http, recorder, output);
  RemoveFile(output);
  http.URL = c.url(TestServers());
  http.OutputFileName = c.toFile ? output : std::string();

  ASSERT_TRUE(http.Read());
  ASSERT_TRUE(RunToOutcome(http));
  EXPECT_EQ(recorder.events, c.events);
  if (!c.bodyContains.empty()) {
    EXPECT_NE(recorder.body.find(c.bodyContains), std::string::npos) << recorder.body;
  }
  // The system's reason for a file that could not be opened.
  if (c.events.size() > 1 && c.events[1].starts_with("OnOutputFileError")) {
    EXPECT_FALSE(recorder.outputError.empty());
  }
  if (c.events.back() == "OnTransferComplete" && (c.disk != Disk::kComplete || !c.toFile)) {
    EXPECT_EQ(recorder.body, Pattern(kSize));
  }

  switch (c.disk) {
    case Disk::kNothing:
      EXPECT_FALSE(FileExists(output));
      break;
    case Disk::kComplete:
      EXPECT_EQ(ReadFileBytes(output), Pattern(kSize));
      EXPECT_EQ(Attributes(output) & FILE_ATTRIBUTE_HIDDEN, 0u);
      break;
    case Disk::kPartial: {
      const std::string partial = ReadFileBytes(output);
      EXPECT_EQ(static_cast<std::int64_t>(partial.size()), recorder.totalBytes);
      EXPECT_GT(partial.size(), 0u);
      EXPECT_EQ(partial, Pattern(partial.size()));
      EXPECT_NE(Attributes(output) & FILE_ATTRIBUTE_HIDDEN, 0u);
      break;
    }
    case Disk::kUnchecked:
      break;
  }
  RemoveFile(output);
}

INSTANTIATE_TEST_SUITE_P(Rows, OutcomeCatalogue, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace trevalle::win::testing
