#include "utils/win/network.h"

#include <winsock2.h>
#include <windows.h>

#include <string>

#include "utils/win/unique_handle.h"

namespace trevalle::win {
namespace {

// Releases the socket library on every path.
class SocketLibrary {
 public:
  SocketLibrary() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(1, 1), &data) == 0;
  }
  SocketLibrary(const SocketLibrary&) = delete;
  SocketLibrary& operator=(const SocketLibrary&) = delete;
  ~SocketLibrary() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_ = false;
};

}  // namespace

bool IsOnline() {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"System\\CurrentControlSet\\Services\\RemoteAccess", 0, KEY_READ,
                    &opened) != ERROR_SUCCESS) {
    return HasNetworkAddress();
  }
  const RegKey key(opened);
  BYTE value[4] = {};
  DWORD size = sizeof value;
  if (RegQueryValueExW(key.get(), L"Remote Connection", nullptr, nullptr, value, &size) != ERROR_SUCCESS) {
    return HasNetworkAddress();
  }
  return value[0] == 1;
}

bool HasNetworkAddress() {
  const SocketLibrary sockets;
  if (!sockets.started()) return false;
  char name[64] = {};
  if (gethostname(name, sizeof name) != 0) return false;
  const hostent* host = gethostbyname(name);
  if (!host || !host->h_addr_list) return false;
  std::string last;
  for (char** address = host->h_addr_list; *address; ++address) {
    last = inet_ntoa(*reinterpret_cast<const in_addr*>(*address));
  }
  return !last.empty() && last != "127.0.0.1";
}

}  // namespace trevalle::win
