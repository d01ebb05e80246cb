// Download throughput under Wine: the HTTP component against a bare WinInet
// loop doing the same work per block (read, write to the file, and for the
// matching variants one SendMessage round trip to the main thread).
//
//   http_bench URL OUTPUT_FILE [REPETITIONS]
//
// Prints one row per variant: the median MB/s (10^6 bytes) over the
// repetitions, which run round-robin, and the ratio to the matching bare loop.
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http/request_rules.h"
#include "http/win/crack_url.h"
#include "http/win/custom_http.h"
#include "utils/win/unique_handle.h"
#include "utils/win/wide.h"

namespace trevalle::win {
namespace {

// The flags of both: the component's defaults without a cache copy.
const TkxCacheOptions kCacheOptions = {TkxCacheOption::coReloadIfNoExpireInformation,
                                       TkxCacheOption::coReloadUpdatedObjects, TkxCacheOption::coNoCacheWrite};

struct Variant {
  const char* name;
  bool component;
  DWORD block;
  bool perBlockCall;  // a progress handler bound / one SendMessage per block
  int bare = -1;      // index of the matching bare loop
  std::vector<double> rates;
};

void Pump(const std::function<bool()>& done) {
  while (!done()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

// Bytes received, or 0 when the transfer did not complete.
std::uint64_t RunComponent(const std::string& url, const std::string& output, DWORD block, bool bound) {
  TkxCustomHTTP http;
  http.URL = url;
  http.OutputFileName = output;
  http.SetTransferBufferSize(block);
  http.TransferCacheOptions = kCacheOptions;
  std::uint64_t blocks = 0, total = 0;
  if (bound) {
    http.OnReceiveProgress = [&](TkxCustomHTTP&, const std::string&, std::int32_t, std::int32_t, std::int32_t,
                                 std::int32_t, std::uint8_t, float, TkxStream*) { ++blocks; };
  }
  http.OnTransferComplete = [&](TkxCustomHTTP&, const std::string&, std::int32_t bytes, TkxStream*) {
    total = static_cast<std::uint32_t>(bytes);
  };
  if (!http.Read()) return 0;
  Pump([&] { return !http.TransferActive() && !http.IsBusy(); });
  return total;
}

LRESULT CALLBACK CountingWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_APP) return DefWindowProcW(window, message, wParam, lParam);
  ++*reinterpret_cast<std::uint64_t*>(lParam);
  return 0;
}

struct BareLoop {
  std::string url, output;
  DWORD block;
  HWND window;  // null: no call per block
  std::uint64_t total = 0;
  std::uint64_t calls = 0;

  void Run() {
    TkxURLParts parts;
    if (!CrackURL(url, parts)) return;
    InternetHandle internet(InternetOpenW(L"bench", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    InternetHandle connect(InternetConnectW(internet.get(), Widen(parts.HostName).c_str(), parts.Port, nullptr,
                                            nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    const wchar_t* accept[] = {L"text/html, */*", nullptr};
    InternetHandle request(HttpOpenRequestW(connect.get(), L"GET", Widen(parts.Path).c_str(), nullptr, nullptr,
                                            accept, RequestFlags(false, kCacheOptions, kDefaultInternetOptions), 0));
    if (!request || !HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0)) return;
    FileHandle file(CreateFileW(Widen(output).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    const auto buffer = std::make_unique<char[]>(block);
    DWORD count = 0, written = 0;
    while (InternetReadFile(request.get(), buffer.get(), block, &count) && count > 0) {
      WriteFile(file.get(), buffer.get(), count, &written, nullptr);
      total += count;
      if (window) SendMessageW(window, WM_APP, 0, reinterpret_cast<LPARAM>(&calls));
    }
  }
};

std::uint64_t RunBare(const std::string& url, const std::string& output, DWORD block, bool perBlockCall) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = CountingWndProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"HttpBenchWindow";
  RegisterClassW(&windowClass);
  WindowHandle window(CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      instance, nullptr));
  BareLoop loop{url, output, block, perBlockCall ? window.get() : nullptr};
  KernelHandle thread(CreateThread(
      nullptr, 0, [](void* p) -> DWORD { static_cast<BareLoop*>(p)->Run(); return 0; }, &loop, 0, nullptr));
  Pump([&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; });
  return loop.total;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int Main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: http_bench URL OUTPUT_FILE [REPETITIONS]\n");
    return 2;
  }
  const std::string url = argv[1], output = argv[2];
  const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::vector<Variant> variants = {
      {"bare WinInet loop, 4 KiB", false, 4096, false, -1, {}},
      {"bare loop + SendMessage per block, 4 KiB", false, 4096, true, -1, {}},
      {"bare loop + SendMessage per block, 64 KiB", false, 65536, true, -1, {}},
      {"component, 4 KiB, progress handler bound", true, 4096, true, 1, {}},
      {"component, 4 KiB, no handler bound", true, 4096, false, 0, {}},
      {"component, 64 KiB, progress handler bound", true, 65536, true, 2, {}},
  };
  std::uint64_t size = 0;
  for (int round = 0; round < repetitions; ++round) {
    for (Variant& v : variants) {
      LARGE_INTEGER frequency, start, end;
      QueryPerformanceFrequency(&frequency);
      QueryPerformanceCounter(&start);
      const std::uint64_t bytes = v.component ? RunComponent(url, output, v.block, v.perBlockCall)
                                              : RunBare(url, output, v.block, v.perBlockCall);
      QueryPerformanceCounter(&end);
      DeleteFileW(Widen(output).c_str());
      if (bytes == 0 || (size != 0 && bytes != size)) {
        std::fprintf(stderr, "%s: transfer failed (%llu bytes)\n", v.name, static_cast<unsigned long long>(bytes));
        return 1;
      }
      size = bytes;
      const double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
      v.rates.push_back(double(bytes) / 1e6 / seconds);
    }
  }
  std::printf("%llu bytes, median of %d runs (MB/s = 10^6 bytes/s)\n", static_cast<unsigned long long>(size),
              repetitions);
  std::printf("%-46s %8s  %s\n", "variant", "MB/s", "ratio to the bare loop with the same work");
  for (const Variant& v : variants) {
    const double rate = Median(v.rates);
    std::printf("%-46s %8.1f", v.name, rate);
    if (v.bare >= 0) std::printf("  %.2f (%s)", rate / Median(variants[v.bare].rates), variants[v.bare].name);
    std::printf("\n");
  }
  return 0;
}

}  // namespace
}  // namespace trevalle::win

int main(int argc, char** argv) { return trevalle::win::Main(argc, argv); }
