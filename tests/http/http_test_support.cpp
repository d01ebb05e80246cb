#include "tests/http/http_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/trust/trusted_authority.h"
#include "utils/win/wide.h"

namespace trevalle::win::testing {
namespace {

int ReadPort(const std::string& dir, const char* name) {
  std::ifstream file(dir + "/" + name);
  int port = 0;
  file >> port;
  return port;
}

std::string Local(int port, const std::string& scheme, const std::string& path) {
  return scheme + "://127.0.0.1:" + std::to_string(port) + path;
}

}  // namespace

std::string Servers::Nginx(const std::string& path) const { return Local(nginx, "http", path); }
std::string Servers::NginxTls(const std::string& path, int port) const {
  return Local(port ? port : nginxTls, "https", path);
}
std::string Servers::Fault(const std::string& path) const { return Local(fault, "http", path); }
std::string Servers::FaultLog() const { return ReadFileBytes(dir + "/fault.log"); }

const Servers& TestServers() {
  static const Servers servers = [] {
    const char* dir = std::getenv("TREVALLE_SERVERS_DIR");
    if (dir == nullptr) throw std::runtime_error("TREVALLE_SERVERS_DIR is not set");
    Servers s;
    s.dir = std::string("Z:") + dir;
    s.www = s.dir + "/www";
    s.nginx = ReadPort(s.dir, "nginx.port");
    s.nginxTls = ReadPort(s.dir, "nginx-tls.port");
    s.wrongHostTls = ReadPort(s.dir, "nginx-tls-wrong-host.port");
    s.expiredTls = ReadPort(s.dir, "nginx-tls-expired.port");
    s.strangerTls = ReadPort(s.dir, "nginx-tls-stranger.port");
    test::TrustTestAuthority(std::filesystem::path(Widen(s.dir + "/test-ca.der")));
    s.fault = ReadPort(s.dir, "fault.port");
    return s;
  }();
  return servers;
}

std::string Pattern(std::size_t size, int seed, std::size_t offset) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint64_t at = offset + i;
    bytes[i] = static_cast<char>(static_cast<std::uint8_t>(at + 3 * (at >> 8) + 101 * static_cast<unsigned>(seed)));
  }
  return bytes;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(std::filesystem::path(Widen(path)), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  RemoveFile(path);
  std::ofstream file(std::filesystem::path(Widen(path)), std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

DWORD Attributes(const std::string& path) { return GetFileAttributesW(Widen(path).c_str()); }

void RemoveFile(const std::string& path) {
  const std::wstring wide = Widen(path);
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wide.c_str());
}

std::string WorkFolder() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::string folder = Narrow(temp) + "trevalle-http-tests\\";
  CreateDirectoryW(Widen(folder).c_str(), nullptr);
  return folder;
}

std::string Compact(const std::string& json) {
  std::string compact;
  bool inString = false, escaped = false;
  for (const char c : json) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
      continue;
    }
    compact += c;
  }
  return compact;
}

bool RunToOutcome(TkxCustomHTTP& http, DWORD timeoutMs) {
  return PumpUntil([&] { return !http.TransferActive() && !http.IsBusy(); }, timeoutMs);
}

Recorder::Recorder(TkxCustomHTTP& http) {
  http.OnRedirecting = [this](TkxCustomHTTP&, const std::string& url) { redirects.push_back(url); };
  http.OnResponseHeaders = [this](TkxCustomHTTP&, std::int32_t status, const std::string&, const std::string&,
                                  const std::string&, const std::string&, std::int32_t length,
                                  const std::string&, double, double, double, const std::string&,
                                  bool& continueDownload) {
    events.push_back("OnResponseHeaders " + std::to_string(status));
    contentLength = length;
    if (decline) continueDownload = false;
  };
  http.OnReceiveProgress = [this](TkxCustomHTTP& sender, const std::string&, std::int32_t size, std::int32_t read,
                                  std::int32_t elapsed, std::int32_t left, std::uint8_t percents, float rate,
                                  TkxStream*) {
    progress.push_back({size, read, elapsed, left, percents, rate});
    if (afterProgress) afterProgress(sender);
  };
  http.OnSendProgress = [this](TkxCustomHTTP&, std::int32_t, std::int32_t sent, std::int32_t, std::int32_t,
                               std::uint8_t, float) { bytesSent.push_back(sent); };
  http.OnPasswordRequired = [this](TkxCustomHTTP& sender, const std::string& realm, bool& tryAgain) {
    events.push_back("OnPasswordRequired " + realm);
    if (answerPassword) answerPassword(sender, tryAgain);
  };
  http.OnProxyAuthenticationRequest = [this](TkxCustomHTTP&, std::string& user, std::string& password,
                                             bool& tryAgain) {
    events.push_back("OnProxyAuthenticationRequest");
    if (answerProxy) answerProxy(user, password, tryAgain);
  };
  http.OnTransferComplete = [this](TkxCustomHTTP& sender, const std::string&, std::int32_t total,
                                   TkxStream* stream) {
    events.push_back("OnTransferComplete");
    totalBytes = total;
    Keep(stream);
    if (afterComplete) afterComplete(sender);
  };
  http.OnConnectionBroken = [this](TkxCustomHTTP&, const std::string&, std::int32_t, std::int32_t transferred,
                                   TkxStream* stream) {
    events.push_back("OnConnectionBroken");
    totalBytes = transferred;
    Keep(stream);
  };
  http.OnHTTPStatusError = [this](TkxCustomHTTP&, std::int32_t status, TkxStream* stream) {
    events.push_back("OnHTTPStatusError " + std::to_string(status));
    Keep(stream);
  };
  http.OnOutputFileError = [this](TkxCustomHTTP&, const std::string&, std::int32_t code, const std::string& reason) {
    events.push_back("OnOutputFileError " + std::to_string(code));
    outputError = reason;
  };
  http.OnSecurityFailure = [this](TkxCustomHTTP&, std::uint32_t code, const std::string& reason) {
    events.push_back("OnSecurityFailure " + std::to_string(code));
    securityReason = reason;
  };
  const auto note = [this](const char* name) {
    return [this, name](TkxCustomHTTP&) { events.push_back(name); };
  };
  http.OnNothingToTransfer = note("OnNothingToTransfer");
  http.OnTransferDeclined = note("OnTransferDeclined");
  http.OnNoResponse = note("OnNoResponse");
  http.OnTransferUnfinished = note("OnTransferUnfinished");
  http.OnTransferAborted = note("OnTransferAborted");
}

void Recorder::Keep(TkxStream* stream) {
  streamSize = stream ? static_cast<std::int64_t>(stream->Size()) : -1;
  if (const std::string* bytes = stream ? stream->MemoryBytes() : nullptr) body = *bytes;
}

}  // namespace trevalle::win::testing
