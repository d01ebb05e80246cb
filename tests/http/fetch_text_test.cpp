// trevalle-fetch's command line and its JSON lines.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "tools/fetch/fetch_options.h"
#include "tools/fetch/json_line.h"

namespace trevalle {
namespace {

std::variant<FetchOptions, std::string> Parse(std::vector<std::string_view> args) {
  return ParseFetchOptions(args);
}

TEST(FetchOptions, SettingsFromTheCommandLine) {
  const auto parsed = Parse({"http://h/f", "-o", "out.bin", "--proxy", "127.0.0.1:3128", "--proxy-user", "pu",
                             "--user", "u", "--password", "p", "--range", "100-", "--resume", "5-9",
                             "--buffer", "65536", "--receive-timeout", "2000", "--post", "a=1&b=2",
                             "--header", "X-A: 1", "--header", "X-B: 2", "--decline", "--no-cache-write",
                             "--insecure", "--progress", "silent", "--abort-after", "8192", "--abort-now"});
  ASSERT_TRUE(std::holds_alternative<FetchOptions>(parsed)) << std::get<std::string>(parsed);
  const FetchOptions& o = std::get<FetchOptions>(parsed);
  EXPECT_EQ(o.URL, "http://h/f");
  EXPECT_EQ(o.OutputFile, "out.bin");
  EXPECT_EQ(o.Proxy.AccessType, TkxHTTPAccessType::atUseProxy);
  EXPECT_EQ(o.Proxy.ProxyServer, "127.0.0.1");
  EXPECT_EQ(o.Proxy.ProxyPort, 3128);
  EXPECT_EQ(o.Proxy.ProxyUsername, "pu");
  EXPECT_EQ(o.Username, "u");
  EXPECT_EQ(o.Range.StartRange, 100u);
  EXPECT_EQ(o.Range.EndRange, 0u);
  EXPECT_EQ(o.ResumeFrom, 5u);
  EXPECT_EQ(o.ResumeTo, 9u);
  EXPECT_EQ(o.BufferSize, 65536u);
  EXPECT_EQ(o.Timeouts.ReceiveTimeout, 2000u);
  EXPECT_EQ(o.PostData, "a=1&b=2");
  EXPECT_EQ(o.Headers, (std::vector<std::string>{"X-A: 1", "X-B: 2"}));
  EXPECT_TRUE(o.Decline && o.NoCacheWrite && o.IgnoreCertificates && o.AbortImmediately);
  EXPECT_FALSE(o.AbortDelete);
  EXPECT_EQ(o.Progress, ProgressOutput::kSilent);
  EXPECT_EQ(o.AbortAfter, 8192u);
  EXPECT_FALSE(o.ResumeAuto);
  const auto automatic = Parse({"http://h/f", "-o", "out.bin", "--resume", "auto"});
  ASSERT_TRUE(std::holds_alternative<FetchOptions>(automatic));
  EXPECT_TRUE(std::get<FetchOptions>(automatic).ResumeAuto);
}

TEST(FetchOptions, MistakesAreNamed) {
  const struct {
    std::vector<std::string_view> args;
    std::string message;
  } rows[] = {
      {{}, "no URL given"},
      {{"u1", "u2"}, "more than one URL: u2"},
      {{"u", "--bogus"}, "unknown option --bogus"},
      {{"u", "-o"}, "-o needs a value"},
      {{"u", "--buffer", "12k"}, "--buffer: not a number: 12k"},
      {{"u", "--access", "sideways"}, "--access: preconfig, direct or proxy"},
      {{"u", "--proxy", "nohost"}, "--proxy: HOST:PORT"},
      {{"u", "--range", "7"}, "--range: FROM-[TO]"},
      {{"u", "--resume", "later"}, "--resume: FROM[-TO] or auto"},
  };
  for (const auto& row : rows) {
    const auto parsed = Parse(row.args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << row.message;
    EXPECT_EQ(std::get<std::string>(parsed), row.message);
  }
}

TEST(JsonLine, MembersInOrderWithEscapes) {
  JsonLine line;
  line.Add("event", "OnTransferComplete")
      .Add("ContentType", "text/\"plain\"\r\n")
      .Add("TotalBytes", std::int64_t{-1})
      .Add("TransferRate", 1.3333334f)
      .Add("Date", 46371.5)
      .Add("Flag", true)
      .AddNull("DataStream");
  EXPECT_EQ(line.Text(),
            "{\"event\":\"OnTransferComplete\",\"ContentType\":\"text/\\\"plain\\\"\\r\\n\","
            "\"TotalBytes\":-1,\"TransferRate\":1.3333334,\"Date\":46371.5,\"Flag\":true,\"DataStream\":null}");
}

TEST(JsonLine, InvalidUtf8AndControlBytesStayValidJson) {
  EXPECT_EQ(JsonString("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
  EXPECT_EQ(JsonString(std::string("\x01\xFF", 2)), "\"\\u0001\\u00FF\"");
}

}  // namespace
}  // namespace trevalle
