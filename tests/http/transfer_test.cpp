// Requests beyond a plain GET against the local servers: the 401 and 407
// loops, byte ranges, resuming, request bodies, progress figures, stopping
// a transfer, and chaining transfers from a completion handler.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "http/win/transfer_gate.h"

#include "tests/http/http_test_support.h"
#include "utils/win/wide.h"

namespace trevalle::win::testing {
namespace {

constexpr std::size_t kSize = 100000;

class Transfers : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CreateDirectoryW(Widen(TestServers().www + "/http-tests").c_str(), nullptr);
    CreateDirectoryW(Widen(TestServers().www + "/auth").c_str(), nullptr);
    WriteFileBytes(TestServers().www + "/http-tests/transfer.bin", Pattern(kSize));
    WriteFileBytes(TestServers().www + "/auth/secret.bin", Pattern(5000, 3));
  }
  void SetUp() override {
    output_ = WorkFolder() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".bin";
    RemoveFile(output_);
    http_.OutputFileAttributes.SetIncomplete({TkxFileAttribute::atrArchive, TkxFileAttribute::atrHidden});
  }
  void TearDown() override { RemoveFile(output_); }

  const Servers& s_ = TestServers();
  TkxCustomHTTP http_;
  Recorder recorder_{http_};
  std::string output_;
};

const std::vector<std::string> kComplete = {"OnResponseHeaders 200", "OnTransferComplete"};

TEST_F(Transfers, PasswordLoopRepeatsTheRequestWithTheNewCredentials) {
  int asked = 0;
  recorder_.answerPassword = [&](TkxCustomHTTP& http, bool& tryAgain) {
    http.HTTPUsername = "tester";
    http.HTTPPassword = ++asked == 1 ? "wrong" : "letmein";
    tryAgain = true;
  };
  http_.URL = s_.Nginx("/auth/secret.bin");
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnPasswordRequired Trevalle Test",
                                                        "OnPasswordRequired Trevalle Test",
                                                        "OnResponseHeaders 200", "OnTransferComplete"}));
  EXPECT_EQ(recorder_.body, Pattern(5000, 3));
}

TEST_F(Transfers, RefusedPasswordEndsAsStatusError) {
  recorder_.answerPassword = [](TkxCustomHTTP&, bool& tryAgain) { tryAgain = false; };
  // A realm of its own: the library keeps the logins of earlier tests.
  http_.URL = s_.Fault("/auth401?realm=Refused&size=100");
  http_.OutputFileName = output_;
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnPasswordRequired Refused", "OnResponseHeaders 401",
                                                        "OnHTTPStatusError 401", "OnTransferUnfinished"}));
  EXPECT_FALSE(FileExists(output_));
}

TEST_F(Transfers, CredentialsInTheAddressOrTheSettingsNeedNoQuestion) {
  for (const bool inAddress : {true, false}) {
    Recorder recorder(http_);
    const std::string authority = "127.0.0.1:" + std::to_string(s_.nginx);
    http_.URL = inAddress ? "http://tester:letmein@" + authority + "/auth/secret.bin" : s_.Nginx("/auth/secret.bin");
    http_.HTTPUsername = inAddress ? "" : "tester";
    http_.HTTPPassword = inAddress ? "" : "letmein";
    ASSERT_TRUE(http_.Read());
    ASSERT_TRUE(RunToOutcome(http_));
    EXPECT_EQ(recorder.events, kComplete) << inAddress;
  }
}

TEST_F(Transfers, ProxyLoginLoopThroughA407) {
  http_.Proxy.AccessType = TkxHTTPAccessType::atUseProxy;
  http_.Proxy.ProxyServer = "127.0.0.1";
  http_.Proxy.ProxyPort = s_.fault;
  http_.URL = "http://updates.trevalle.example/proxyauth/data?size=5000&seed=7";
  recorder_.answerProxy = [](std::string& user, std::string& password, bool& tryAgain) {
    user = "proxyuser";
    password = "proxypass";
    tryAgain = true;
  };
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnProxyAuthenticationRequest", "OnResponseHeaders 200",
                                                        "OnTransferComplete"}));
  EXPECT_EQ(recorder_.body, Pattern(5000, 7));
  // The answer stays in the settings: the next request sends it at once.
  EXPECT_EQ(http_.Proxy.ProxyUsername, "proxyuser");
  Recorder again(http_);
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(again.events, kComplete);

  http_.Proxy.ProxyUsername.clear();
  Recorder unanswered(http_);
  http_.OnProxyAuthenticationRequest = nullptr;
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(unanswered.events,
            (std::vector<std::string>{"OnResponseHeaders 407", "OnHTTPStatusError 407", "OnTransferUnfinished"}));
}

TEST_F(Transfers, RangeLinesFollowTheExtraHeaders) {
  const struct {
    std::uint32_t from, to, start, end;
    std::string line;
  } rows[] = {
      {1000, 0, 0, 0, "[\"RANGE\",\"bytes=1000-\"]"},
      {0, 499, 0, 0, "[\"RANGE\",\"bytes=0-499\"]"},
      {0, 0, 100, 0, "[\"RANGE\",\"bytes=100-\"]"},
      {0, 0, 0, 0, ""},
  };
  http_.RequestHeaders = {"X-One: 1", "X-Two: 2"};
  http_.URL = s_.Fault("/headers");
  for (const auto& row : rows) {
    Recorder recorder(http_);
    http_.Range = {row.start, row.end};
    ASSERT_TRUE(http_.ReadRange(row.from, row.to));
    ASSERT_TRUE(RunToOutcome(http_));
    const std::string request = Compact(recorder.body);
    const std::string headers = "[\"X-One\",\"1\"],[\"X-Two\",\"2\"]" + (row.line.empty() ? "" : "," + row.line);
    EXPECT_NE(request.find(headers), std::string::npos) << request;
    if (row.line.empty()) {
      EXPECT_EQ(request.find("RANGE"), std::string::npos) << request;
    }
  }
}

TEST_F(Transfers, RangesOfAFileFromNginx) {
  const struct {
    std::uint32_t from, to, start;
    std::size_t offset, length;
    std::int32_t total;
  } rows[] = {
      {1000, 0, 0, 1000, kSize - 1000, kSize},
      {0, 499, 0, 0, 500, 500},
      {0, 0, 100, 100, kSize - 100, kSize - 100},
  };
  http_.URL = s_.Nginx("/http-tests/transfer.bin");
  for (const auto& row : rows) {
    Recorder recorder(http_);
    http_.Range.StartRange = row.start;
    ASSERT_TRUE(http_.ReadRange(row.from, row.to));
    ASSERT_TRUE(RunToOutcome(http_));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"OnResponseHeaders 206", "OnTransferComplete"}));
    EXPECT_EQ(recorder.body, Pattern(row.length, 0, row.offset));
    EXPECT_EQ(recorder.totalBytes, row.total);
  }
}

TEST_F(Transfers, AddressTextReachesTheServerAsIntended) {
  http_.URL = "127.0.0.1:" + std::to_string(s_.fault) + "/headers?a=b c+d&e=%26x";
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  ASSERT_EQ(recorder_.events, kComplete);
  EXPECT_NE(Compact(recorder_.body).find("\"target\":\"/headers?a=b%20c%2Bd&e=&x\""), std::string::npos)
      << recorder_.body;
  http_.URL = "http://user:pw@updates.trevalle.example:8080/a%20b/setup%2Eexe?x=1";
  EXPECT_EQ(http_.URLHostName(), "updates.trevalle.example");
  EXPECT_EQ(http_.URLFileName(), "setup%2Eexe");
  http_.URL = "http://" + std::string(300, 'h') + "/file.bin";  // a host too long to split
  EXPECT_EQ(http_.URLHostName(), "");
}

TEST_F(Transfers, ResumeAppendsAfterAMatchingPartAndEndsAtTheResourcesLength) {
  // The part on disk matches; a longer file (an older, larger release)
  // keeps no tail after the resource's end.
  for (const std::size_t onDisk : {std::size_t{60000}, kSize + 30000}) {
    Recorder recorder(http_);
    WriteFileBytes(output_, Pattern(onDisk));
    http_.URL = s_.Nginx("/http-tests/transfer.bin");
    http_.OutputFileName = output_;
    ASSERT_TRUE(http_.ReadRange(50000, 0));
    ASSERT_TRUE(RunToOutcome(http_));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"OnResponseHeaders 206", "OnTransferComplete"})) << onDisk;
    EXPECT_EQ(recorder.contentLength, static_cast<std::int32_t>(kSize));
    EXPECT_EQ(recorder.totalBytes, static_cast<std::int32_t>(kSize));
    EXPECT_EQ(ReadFileBytes(output_), Pattern(kSize)) << onDisk;
    // The compared first block raises none; the figures count the resumed part.
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(recorder.progress.front().BytesRead, 50000 + 2 * 4096);
    EXPECT_EQ(recorder.progress.front().FileSize, static_cast<std::int32_t>(kSize));
    EXPECT_EQ(recorder.progress.back().PercentsDone, 100);
  }
}

TEST_F(Transfers, ResumeStartsAfreshWhenThePartOnDiskDoesNotBelong) {
  const struct {
    const char* name;
    std::string url;
    std::string onDisk;
    std::size_t size;
    int seed;
  } rows[] = {
      {"first block differs", s_.Fault("/differ?size=30000&seed=4"), Pattern(20000, 4), 30000, 4},
      {"ranges ignored", s_.Fault("/ignore-ranges?size=30000&seed=5"), Pattern(20000, 9), 30000, 5},
      {"shorter file than the position", s_.Fault("/data?size=30000&seed=6"), Pattern(12000, 6), 30000, 6},
  };
  for (const auto& row : rows) {
    Recorder recorder(http_);
    WriteFileBytes(output_, row.onDisk);
    http_.URL = row.url;
    http_.OutputFileName = output_;
    ASSERT_TRUE(http_.ReadRange(15000, 0));
    ASSERT_TRUE(RunToOutcome(http_));
    EXPECT_EQ(recorder.events.back(), "OnTransferComplete") << row.name;
    EXPECT_EQ(ReadFileBytes(output_), Pattern(row.size, row.seed)) << row.name;
    ASSERT_FALSE(recorder.progress.empty());
    EXPECT_EQ(recorder.progress.front().BytesRead, 4096) << row.name;  // from 0 again
    EXPECT_EQ(recorder.totalBytes, static_cast<std::int32_t>(row.size)) << row.name;
  }
}

TEST_F(Transfers, ResumeAtTheEndFindsNothingToTransfer) {
  const struct {
    const char* name;
    std::string url;
  } rows[] = {
      {"nginx", s_.Nginx("/http-tests/transfer.bin")},
      {"416 with size", s_.Fault("/range416?size=100000&full=1")},
      {"416 without size", s_.Fault("/range416?size=100000&full=0")},
  };
  for (const auto& row : rows) {
    Recorder recorder(http_);
    const std::string existing = Pattern(kSize, 2);
    WriteFileBytes(output_, existing);
    http_.URL = row.url;
    http_.OutputFileName = output_;
    ASSERT_TRUE(http_.ReadRange(kSize, 0));
    ASSERT_TRUE(RunToOutcome(http_));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"OnTransferUnfinished", "OnNothingToTransfer"})) << row.name;
    EXPECT_EQ(ReadFileBytes(output_), existing) << row.name;
  }
}

TEST_F(Transfers, ResumeBeyondAShorterResourceFetchesItWhole) {
  for (const char* full : {"1", "0"}) {
    Recorder recorder(http_);
    WriteFileBytes(output_, Pattern(50000, 1));
    http_.URL = s_.Fault(std::string("/range416?size=30000&seed=8&full=") + full);
    http_.OutputFileName = output_;
    ASSERT_TRUE(http_.ReadRange(40000, 0));
    ASSERT_TRUE(RunToOutcome(http_));
    EXPECT_EQ(recorder.events, kComplete) << full;
    EXPECT_EQ(ReadFileBytes(output_), Pattern(30000, 8)) << full;
  }
}

TEST_F(Transfers, FormBodiesArePosted) {
  const struct {
    TkxHTTPRequestMethod method;
    std::string data, verb, body;
  } rows[] = {
      {TkxHTTPRequestMethod::rmAuto, "a=1&b=2", "POST", "a=1&b=2"},
      {TkxHTTPRequestMethod::rmPost, "", "POST", ""},
      {TkxHTTPRequestMethod::rmGet, "a=1&b=2", "GET", ""},
  };
  http_.URL = s_.Fault("/headers");
  for (const auto& row : rows) {
    Recorder recorder(http_);
    http_.RequestMethod = row.method;
    http_.PostData = row.data;
    ASSERT_TRUE(http_.Read());
    ASSERT_TRUE(RunToOutcome(http_));
    const std::string request = Compact(recorder.body);
    EXPECT_NE(request.find("\"method\":\"" + row.verb + "\""), std::string::npos) << request;
    EXPECT_NE(request.find("\"body\":\"" + row.body + "\",\"body_length\":" + std::to_string(row.body.size())),
              std::string::npos)
        << request;
    const bool form = request.find("[\"Content-Type\",\"application/x-www-form-urlencoded\"]") != std::string::npos;
    EXPECT_EQ(form, row.verb == "POST") << request;
  }
}

TEST_F(Transfers, BlockWiseBodyIsSentBlockByBlock) {
  http_.URL = s_.Fault("/headers");
  http_.SendStreamHeaders = "Content-Type: application/octet-stream\r\n";
  ASSERT_TRUE(http_.PostStream(std::make_unique<TkxMemoryStream>(std::string(10000, 'x'))));
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, kComplete);
  EXPECT_EQ(recorder_.bytesSent, (std::vector<std::int32_t>{4096, 8192, 10000}));
  const std::string request = Compact(recorder_.body);
  EXPECT_NE(request.find("\"method\":\"POST\""), std::string::npos) << request;
  EXPECT_NE(request.find("\"body_length\":10000"), std::string::npos) << request;
  EXPECT_NE(request.find("[\"Content-Type\",\"application/octet-stream\"]"), std::string::npos) << request;
}

TEST_F(Transfers, LocalSourcesStartAtTheRangeOrTheResumePosition) {
  const std::string url = "file:///" + s_.www + "/http-tests/transfer.bin";
  http_.URL = url;
  http_.Range.StartRange = 512;
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"OnTransferComplete"});
  EXPECT_EQ(recorder_.body, Pattern(kSize - 512, 0, 512));

  Recorder resumed(http_);
  http_.Range = {};
  WriteFileBytes(output_, Pattern(40000));
  http_.OutputFileName = output_;
  ASSERT_TRUE(http_.ReadRange(30000, 0));
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(resumed.events, std::vector<std::string>{"OnTransferComplete"});
  EXPECT_EQ(resumed.totalBytes, static_cast<std::int32_t>(kSize));
  EXPECT_EQ(ReadFileBytes(output_), Pattern(kSize));
}

TEST_F(Transfers, ProgressFiguresOfUnknownSizeAndBlockCount) {
  http_.URL = s_.Fault("/nolength?size=20000");
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  ASSERT_EQ(recorder_.progress.size(), 5u);  // 4 blocks of 4096 and the rest
  for (const Progress& p : recorder_.progress) {
    EXPECT_EQ(p.PercentsDone, 0);
    EXPECT_EQ(p.FileSize, 0);
    EXPECT_EQ(p.EstimatedTimeLeft, -p.ElapsedTime);
  }
  EXPECT_EQ(recorder_.progress.back().BytesRead, 20000);
  // Within the first second the rate is the kilobytes so far.
  EXPECT_FLOAT_EQ(recorder_.progress.front().TransferRate, 4.0f);
}

TEST_F(Transfers, BufferSizeChangedDuringATransferHasNoEffectOnIt) {
  http_.URL = s_.Nginx("/http-tests/transfer.bin");
  recorder_.afterProgress = [](TkxCustomHTTP& http) { http.SetTransferBufferSize(1000); };
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  ASSERT_EQ(recorder_.progress.size(), (kSize + 4095) / 4096);
  EXPECT_EQ(recorder_.progress[1].BytesRead, 8192);
  EXPECT_EQ(http_.TransferBufferSize(), 1000u);
  http_.SetTransferBufferSize(10);
  EXPECT_EQ(http_.TransferBufferSize(), 255u);
}

TEST_F(Transfers, RedirectsAreFollowedAndReported) {
  http_.URL = s_.Fault("/redirect?to=/data%3Fsize%3D3000");
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, kComplete);
  EXPECT_EQ(recorder_.redirects, std::vector<std::string>{s_.Fault("/data?size=3000")});
  EXPECT_EQ(recorder_.body, Pattern(3000));
}

TEST_F(Transfers, HttpsWithTheCertificateChecksRelaxed) {
  using enum TkxInternetOption;
  // (Wine reports an unknown authority's chain as incomplete, which no
  // option relaxes.)
  const struct {
    int port;
    TkxInternetOption relaxed;
  } rows[] = {{s_.wrongHostTls, ioIgnoreCertificateInvalid}, {s_.expiredTls, ioIgnoreCertificateDateInvalid}};
  for (const auto& row : rows) {
    TkxCustomHTTP http;
    Recorder recorder(http);
    http.InternetOptions.insert(row.relaxed);
    http.URL = s_.NginxTls("/http-tests/transfer.bin", row.port);
    http.OutputFileName = output_;
    ASSERT_TRUE(http.Read());
    ASSERT_TRUE(RunToOutcome(http));
    EXPECT_EQ(recorder.events, kComplete) << row.port;
    EXPECT_EQ(ReadFileBytes(output_), Pattern(kSize));
  }
}

TEST_F(Transfers, SecureAddressRedirectedToPlainIsNeverAskedThere) {
  const std::string log = s_.dir + "/nginx/access.log";
  const std::size_t before = ReadFileBytes(log).size();
  http_.URL = s_.NginxTls("/to-http/http-tests/transfer.bin");
  http_.OutputFileName = output_;
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnSecurityFailure 12040", "OnTransferUnfinished"}));
  EXPECT_FALSE(recorder_.securityReason.empty());
  EXPECT_FALSE(FileExists(output_));
  const std::string requests = ReadFileBytes(log).substr(before);
  EXPECT_NE(requests.find("GET /to-http/http-tests/transfer.bin"), std::string::npos) << requests;
  EXPECT_EQ(requests.find("GET /http-tests/transfer.bin"), std::string::npos) << requests;
}

TEST_F(Transfers, SecureAddressMayBeRedirectedToPlainWhenAllowed) {
  http_.InternetOptions.insert(TkxInternetOption::ioIgnoreRedirectToHTTP);
  http_.URL = s_.NginxTls("/to-http/http-tests/transfer.bin");
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, kComplete);
  EXPECT_EQ(recorder_.body, Pattern(kSize));
}

TEST_F(Transfers, ReadWhileATransferIsActiveIsRefused) {
  http_.URL = s_.Fault("/slow?size=20000&rate=40000");
  ASSERT_TRUE(http_.Read());
  EXPECT_TRUE(http_.IsBusy());
  EXPECT_FALSE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_EQ(recorder_.events, kComplete);
}

// A transfer blocked in a read: the server sends 20000 bytes of 100000 and
// then nothing for two seconds.
class Stopping : public Transfers {
 protected:
  void StartStalled() {
    http_.URL = s_.Fault("/stall?size=100000&after=20000&max=2");
    http_.OutputFileName = output_;
    ASSERT_TRUE(http_.Read());
    ASSERT_TRUE(PumpUntil([&] { return recorder_.progress.size() == 4; }));
    PumpUntil([] { return false; }, 300);  // now inside the read that waits
  }
};

TEST_F(Stopping, PoliteAbortStopsWhenTheReadReturns) {
  StartStalled();
  const DWORD start = GetTickCount();
  http_.Abort(false, false);
  EXPECT_TRUE(http_.IsBusy());
  ASSERT_TRUE(RunToOutcome(http_));
  EXPECT_GE(GetTickCount() - start, 1000u);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnResponseHeaders 200", "OnTransferAborted"}));
  EXPECT_EQ(ReadFileBytes(output_), Pattern(16384));
  EXPECT_NE(Attributes(output_) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(Stopping, ImmediateAbortReturnsAtOnceAndTheNextTransferRuns) {
  StartStalled();
  const DWORD start = GetTickCount();
  http_.Abort(true, true);
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_FALSE(http_.IsBusy());
  EXPECT_FALSE(http_.TransferActive());
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnResponseHeaders 200", "OnTransferAborted"}));
  EXPECT_FALSE(FileExists(output_));

  // The abandoned worker is still blocked; a new transfer is not disturbed.
  http_.URL = s_.Nginx("/http-tests/transfer.bin");
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(RunToOutcome(http_));
  PumpUntil([] { return false; }, 2500);  // the stalled read has returned by now
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnResponseHeaders 200", "OnTransferAborted",
                                                        "OnResponseHeaders 200", "OnTransferComplete"}));
  EXPECT_EQ(ReadFileBytes(output_), Pattern(kSize));
}

TEST_F(Stopping, ImmediateAbortKeepingTheOutput) {
  StartStalled();
  http_.Abort(false, true);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnResponseHeaders 200", "OnTransferAborted"}));
  EXPECT_EQ(ReadFileBytes(output_), Pattern(16384));
  EXPECT_NE(Attributes(output_) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST_F(Stopping, DestroyingTheComponentDoesNotWaitForTheBlockedRead) {
  auto http = std::make_unique<TkxCustomHTTP>();
  Recorder recorder(*http);
  http->URL = s_.Fault("/stall?size=100000&after=20000&max=2");
  ASSERT_TRUE(http->Read());
  ASSERT_TRUE(PumpUntil([&] { return recorder.progress.size() == 4; }));
  const DWORD start = GetTickCount();
  http.reset();
  EXPECT_LT(GetTickCount() - start, 500u);
  PumpUntil([] { return false; }, 2500);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"OnResponseHeaders 200"});
}

TEST_F(Stopping, DestroyedWhileAWorkerEventRunsNoneReachesItAfterwards) {
  // Each worker event notes whether the component was already gone when it
  // began or ended; the first one lingers so that destruction comes inside it.
  std::atomic<bool> destroyed = false, inside = false;
  std::atomic<int> late = 0;
  auto http = std::make_unique<TkxCustomHTTP>();
  http->OnConnectionStatus = [&](TkxCustomHTTP&, std::int32_t, const std::string&) {
    if (destroyed) ++late;
    if (!inside.exchange(true)) Sleep(300);
    if (destroyed) ++late;
  };
  http->URL = s_.Fault("/stall?size=100000&after=20000&max=2");
  http->OutputFileName = output_;
  ASSERT_TRUE(http->Read());
  ASSERT_TRUE(PumpUntil([&] { return inside.load(); }));
  http.reset();
  destroyed = true;
  PumpUntil([] { return false; }, 2500);  // the worker unwinds meanwhile
  EXPECT_EQ(late, 0);
}

TEST(TransferGate, ExactlyOneSideReleasesWhateverTheOrder) {
  // Abandon answers for the main thread, Finish for the worker: true means
  // "release the resources now".
  {
    TransferGate gate;  // abandoned while the worker computes: the worker
    EXPECT_FALSE(gate.Abandon());
    EXPECT_THROW(gate.Enter(), TkxThreadStopped);
    EXPECT_TRUE(gate.Finish());
  }
  {
    TransferGate gate;  // abandoned while the worker waits in a call: the main thread
    gate.Enter();
    EXPECT_TRUE(gate.Abandon());
    EXPECT_THROW(gate.Leave(), TkxThreadStopped);
    EXPECT_FALSE(gate.Finish());
  }
  {
    TransferGate gate;  // the worker is done first: the main thread
    EXPECT_FALSE(gate.Finish());
    EXPECT_TRUE(gate.Abandon());
    EXPECT_FALSE(gate.Abandon());  // never twice
  }
  {
    TransferGate gate;  // a worker event of an abandoned transfer is not raised
    int raised = 0;
    gate.RaiseWorkerEvent([&] { ++raised; });
    gate.Abandon();
    gate.RaiseWorkerEvent([&] { ++raised; });
    EXPECT_EQ(raised, 1);
  }
}

TEST_F(Transfers, NextTransferStartedFromTheCompletionHandler) {
  const std::vector<std::string> files = {WorkFolder() + "chain-1.bin", WorkFolder() + "chain-2.bin"};
  std::size_t next = 0;
  recorder_.afterComplete = [&](TkxCustomHTTP& http) {
    if (next == files.size()) return;
    http.OutputFileName = files[next];
    http.URL = s_.Fault("/data?size=30000&seed=" + std::to_string(++next));
    http.ReleaseTransfer();
    EXPECT_TRUE(http.Read());
  };
  http_.URL = s_.Nginx("/http-tests/transfer.bin");
  ASSERT_TRUE(http_.Read());
  ASSERT_TRUE(PumpUntil([&] { return recorder_.events.size() == 6 && !http_.IsBusy() && !http_.TransferActive(); }));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"OnResponseHeaders 200", "OnTransferComplete",
                                                        "OnResponseHeaders 200", "OnTransferComplete",
                                                        "OnResponseHeaders 200", "OnTransferComplete"}));
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(ReadFileBytes(files[i]), Pattern(30000, static_cast<int>(i + 1)));
    EXPECT_EQ(Attributes(files[i]) & FILE_ATTRIBUTE_HIDDEN, 0u);
    RemoveFile(files[i]);
  }
}

}  // namespace
}  // namespace trevalle::win::testing
