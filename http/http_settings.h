#pragma once
// The HTTP component's settings: option sets, the small settings classes and
// their defaults.
#include <cstdint>
#include <string>

#include "http/option_set.h"
#include "utils/file_attributes.h"

namespace trevalle {

enum class TkxHTTPAccessType { atPreconfig, atDirect, atUseProxy };

enum class TkxCacheOption : std::uint8_t {
  coAlwaysReload,
  coReloadIfNoExpireInformation,
  coReloadUpdatedObjects,
  coPragmaNoCache,
  coNoCacheWrite,
  coCreateTempFilesIfCantCache,
  coUseCacheIfNetFail,
};
using TkxCacheOptions = TkxOptionSet<TkxCacheOption, std::uint8_t>;

enum class TkxInternetOption : std::uint16_t {
  ioIgnoreCertificateInvalid,
  ioIgnoreCertificateDateInvalid,
  ioIgnoreUnknownCertificateAuthority,
  ioIgnoreRedirectToHTTP,
  ioIgnoreRedirectToHTTPS,
  ioKeepConnection,
  ioNoAuthentication,
  ioNoAutoRedirect,
  ioNoCookies,
};
using TkxInternetOptions = TkxOptionSet<TkxInternetOption, std::uint16_t>;

enum class TkxHTTPRequestMethod { rmAuto, rmGet, rmPost };

// Byte value 38.
inline constexpr TkxCacheOptions kDefaultCacheOptions = {
    TkxCacheOption::coReloadIfNoExpireInformation, TkxCacheOption::coReloadUpdatedObjects,
    TkxCacheOption::coCreateTempFilesIfCantCache};
// Value 32.
inline constexpr TkxInternetOptions kDefaultInternetOptions = {TkxInternetOption::ioKeepConnection};

// TkxBufferSize: bytes per read and write block.
inline constexpr std::uint32_t kMinBufferSize = 255;
inline constexpr std::uint32_t kMaxBufferSize = 2147483647;
inline constexpr std::uint32_t kDefaultBufferSize = 4096;

struct TkxHTTPProxy {
  TkxHTTPAccessType AccessType = TkxHTTPAccessType::atPreconfig;
  std::int32_t ProxyPort = 8080;
  std::string ProxyServer;
  std::string ProxyBypass = "127.0.0.1;";
  std::string ProxyUsername;
  std::string ProxyPassword;

  // Copies `source`, or returns every field to its default when it is null.
  void Assign(const TkxHTTPProxy* source) { *this = source ? *source : TkxHTTPProxy{}; }
};

// Both 0: the whole resource; EndRange 0: from StartRange to the end.
struct TkxHTTPRange {
  std::uint32_t StartRange = 0;
  std::uint32_t EndRange = 0;

  void Assign(const TkxHTTPRange* source) { *this = source ? *source : TkxHTTPRange{}; }
};

// Milliseconds; 0 leaves the system's own time-out in force.
struct TkxHTTPTimeouts {
  std::uint32_t ConnectTimeout = 0;
  std::uint32_t ReceiveTimeout = 0;
  std::uint32_t SendTimeout = 0;

  void Assign(const TkxHTTPTimeouts* source) { *this = source ? *source : TkxHTTPTimeouts{}; }
};

// Attributes of the output file while it is written (and when it is left
// unfinished) and once it is complete.
class TkxOutputFileAttributes {
 public:
  static constexpr TkxFileAttributes kDefaultComplete = {TkxFileAttribute::atrArchive};
  static constexpr TkxFileAttributes kDefaultIncomplete = {TkxFileAttribute::atrArchive,
                                                           TkxFileAttribute::atrTemporary};
  // The plain archive attribute, which a file has anyway: not worth a call.
  static constexpr TkxFileAttributes kArchiveOnly = {TkxFileAttribute::atrArchive};

  TkxOutputFileAttributes() = default;
  TkxOutputFileAttributes(const TkxOutputFileAttributes&) = default;
  TkxOutputFileAttributes& operator=(const TkxOutputFileAttributes&) = default;
  virtual ~TkxOutputFileAttributes() = default;

  TkxFileAttributes Complete() const { return complete_; }
  TkxFileAttributes Incomplete() const { return incomplete_; }
  // Store the set and call Changed, but only when it differs.
  void SetComplete(TkxFileAttributes value);
  void SetIncomplete(TkxFileAttributes value);
  void Assign(const TkxOutputFileAttributes* source);

 protected:
  // Called after either set changed; nothing here.
  virtual void Changed() {}

 private:
  TkxFileAttributes complete_ = kDefaultComplete;
  TkxFileAttributes incomplete_ = kDefaultIncomplete;
};

}  // namespace trevalle
