#pragma once
// What the HTTP component's Wine tests share: the local servers, generated
// content, files on disk, and a recorder of the component's events.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "http/win/custom_http.h"
#include "tests/support/pump/message_pump.h"

namespace trevalle::win::testing {

// The servers of the fixture (TREVALLE_SERVERS_DIR), as Wine sees them.
struct Servers {
  int nginx = 0, nginxTls = 0, fault = 0;
  // nginx over HTTPS with certificates a client must refuse.
  int wrongHostTls = 0, expiredTls = 0, strangerTls = 0;
  std::string dir;  // Windows path of the servers' folder
  std::string www;  // Windows path of the document root
  std::string Nginx(const std::string& path) const;
  std::string NginxTls(const std::string& path, int port = 0) const;  // 0: nginxTls
  std::string Fault(const std::string& path) const;
  std::string FaultLog() const;
};
// The prefix trusts their test authority once they were read.
const Servers& TestServers();

// The fault server's generated content: byte i of a resource with `seed`.
std::string Pattern(std::size_t size, int seed = 0, std::size_t offset = 0);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);
DWORD Attributes(const std::string& path);
// Clears protecting attributes and deletes the file if it is there.
void RemoveFile(const std::string& path);
// A folder of this test program's own under the temporary folder.
std::string WorkFolder();
// JSON without the blanks between its tokens.
std::string Compact(const std::string& json);

// Until the transfer has reported its outcome and the worker has ended.
bool RunToOutcome(TkxCustomHTTP& http, DWORD timeoutMs = 20000);

struct Progress {
  std::int32_t FileSize, BytesRead, ElapsedTime, EstimatedTimeLeft;
  std::uint8_t PercentsDone;
  float TransferRate;
};

// Binds every main-thread event of a component and notes them in order:
// "OnResponseHeaders 200", "OnPasswordRequired <realm>", "OnHTTPStatusError
// 404", "OnSecurityFailure 12045", plain names for the others. Progress
// events are kept apart.
class Recorder {
 public:
  explicit Recorder(TkxCustomHTTP& http);

  std::vector<std::string> events;
  std::vector<Progress> progress;
  std::vector<std::int32_t> bytesSent;
  std::vector<std::string> redirects;
  std::string body;  // the memory stream of the outcome event
  std::string outputError;  // the reason of OnOutputFileError
  std::string securityReason;
  std::int64_t streamSize = -1;  // -1: no stream
  std::int32_t totalBytes = -1;
  std::int32_t contentLength = -1;
  bool decline = false;
  std::function<void(TkxCustomHTTP&, bool& tryAgain)> answerPassword;
  std::function<void(std::string& user, std::string& password, bool& tryAgain)> answerProxy;
  std::function<void(TkxCustomHTTP&)> afterProgress;
  std::function<void(TkxCustomHTTP&)> afterComplete;

 private:
  void Keep(TkxStream* stream);
};

}  // namespace trevalle::win::testing
