#pragma once
// trevalle-fetch's command line: the component's settings that matter when
// an update server is diagnosed or measured.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "http/http_settings.h"

namespace trevalle {

enum class ProgressOutput { kPrint, kSilent, kUnbound };

struct FetchOptions {
  std::string URL;
  std::string OutputFile;  // empty: the body is received into memory
  TkxHTTPProxy Proxy;
  std::string Username, Password;
  TkxHTTPRange Range;
  std::uint32_t ResumeFrom = 0, ResumeTo = 0;
  // "--resume auto": from what the output file holds, and again after each
  // break, as the update engine does.
  bool ResumeAuto = false;
  std::optional<std::uint32_t> BufferSize;
  TkxHTTPTimeouts Timeouts;
  std::optional<std::string> PostData;
  std::string SendFile;  // a body sent block by block
  std::string SendHeaders;
  std::optional<TkxHTTPRequestMethod> Method;
  std::vector<std::string> Headers;
  std::string Agent;
  bool Decline = false;
  std::optional<TkxCacheOptions> CacheOptions;
  std::optional<TkxInternetOptions> InternetOptions;
  bool NoCacheWrite = false;
  bool IgnoreCertificates = false;
  // How often a password or proxy-login request is answered "try again".
  int AuthTries = 1;
  ProgressOutput Progress = ProgressOutput::kPrint;
  bool ShowBody = false;
  std::optional<std::uint32_t> AbortAfter;
  bool AbortDelete = false;
  bool AbortImmediately = false;
};

// The options, or the message that tells what is wrong.
std::variant<FetchOptions, std::string> ParseFetchOptions(const std::vector<std::string_view>& args);
std::string_view FetchUsage();

}  // namespace trevalle
