// Download throughput under Wine: the HTTP component against a bare WinInet
// loop doing the same work per block (read, write to the file, and for the
// matching variants one SendMessage round trip to the main thread).
//
//   http_bench URL OUTPUT_FILE [REPETITIONS]     (OUTPUT_FILE may be NUL)
//
// Prints the median MB/s (10^6 bytes) of each variant, and for the component
// the median of its per-round ratios to the matching bare loop, in rate and
// in CPU time.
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

// One comparison: the component and the bare loop that does its per-block
// work, run back to back in each round (in turn first), so that a machine
// whose load drifts slows both alike.
struct Pair {
  const char* component;
  const char* bare;
  DWORD block;
  bool perBlockCall;  // a progress handler bound / one SendMessage per block
  std::vector<double> componentRates, bareRates, rateRatios, cpuRatios;
};

// Writing to the null device keeps the disk out of the comparison: both
// still make one WriteFile call per block.
const std::string kNullDevice = "NUL";

struct Measurement {
  std::uint64_t bytes;
  double seconds;
  double cpuSeconds;  // of the whole process: the transfer's work, both threads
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
  // Attributes are set once per file; they are no part of the comparison
  // (and NUL must not get any).
  http.OutputFileAttributes.SetIncomplete(TkxOutputFileAttributes::kArchiveOnly);
  http.OutputFileAttributes.SetComplete(TkxOutputFileAttributes::kArchiveOnly);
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

DWORD WINAPI BareLoopThread(void* loop) {
  try {
    static_cast<BareLoop*>(loop)->Run();
  } catch (...) {
    // Counted as a failed transfer: it delivered no bytes.
  }
  return 0;
}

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
  KernelHandle thread(CreateThread(nullptr, 0, BareLoopThread, &loop, 0, nullptr));
  Pump([&] { return WaitForSingleObject(thread.get(), 0) == WAIT_OBJECT_0; });
  return loop.total;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ProcessCpuSeconds() {
  FILETIME created, exited, kernel, user;
  GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
  const auto seconds = [](FILETIME t) {
    return double((std::uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

Measurement Measure(const std::function<std::uint64_t()>& transfer, const std::string& output) {
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  const double cpuStart = ProcessCpuSeconds();
  QueryPerformanceCounter(&start);
  const std::uint64_t bytes = transfer();
  QueryPerformanceCounter(&end);
  const double cpu = ProcessCpuSeconds() - cpuStart;
  if (output != kNullDevice) DeleteFileW(Widen(output).c_str());
  return {bytes, double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart), cpu};
}

int Main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: http_bench URL OUTPUT_FILE [REPETITIONS]\n");
    return 2;
  }
  const std::string url = argv[1], output = argv[2];
  const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  std::vector<Pair> pairs = {
      {"component, 4 KiB, progress handler bound", "bare loop + SendMessage per block, 4 KiB", 4096, true, {}, {}, {}, {}},
      {"component, 4 KiB, no handler bound", "bare WinInet loop, 4 KiB", 4096, false, {}, {}, {}, {}},
      {"component, 64 KiB, progress handler bound", "bare loop + SendMessage per block, 64 KiB", 65536, true, {}, {}, {}, {}},
  };
  std::uint64_t size = 0;
  for (int round = 0; round < repetitions; ++round) {
    for (Pair& p : pairs) {
      Measurement component{}, bare{};
      const auto runComponent = [&] {
        component = Measure([&] { return RunComponent(url, output, p.block, p.perBlockCall); }, output);
      };
      const auto runBare = [&] { bare = Measure([&] { return RunBare(url, output, p.block, p.perBlockCall); }, output); };
      if (round % 2 == 0) {
        runBare();
        runComponent();
      } else {
        runComponent();
        runBare();
      }
      for (const Measurement& m : {component, bare}) {
        if (m.bytes == 0 || (size != 0 && m.bytes != size)) {
          std::fprintf(stderr, "%s: transfer failed (%llu bytes)\n", p.component, static_cast<unsigned long long>(m.bytes));
          return 1;
        }
        size = m.bytes;
      }
      p.componentRates.push_back(double(size) / 1e6 / component.seconds);
      p.bareRates.push_back(double(size) / 1e6 / bare.seconds);
      p.rateRatios.push_back(bare.seconds / component.seconds);
      p.cpuRatios.push_back(component.cpuSeconds / bare.cpuSeconds);
    }
  }
  std::printf("%llu bytes, medians of %d rounds (MB/s = 10^6 bytes/s); ratio = component rate / bare rate,\n"
              "taken per round; CPU = the process's CPU time, component / bare\n",
              static_cast<unsigned long long>(size), repetitions);
  std::printf("%-46s %8s %7s %5s\n", "variant", "MB/s", "ratio", "CPU");
  for (const Pair& p : pairs) {
    std::printf("%-46s %8.1f\n", p.bare, Median(p.bareRates));
    std::printf("%-46s %8.1f %7.2f %5.2f\n", p.component, Median(p.componentRates), Median(p.rateRatios),
                Median(p.cpuRatios));
  }
  return 0;
}

}  // namespace
}  // namespace trevalle::win

int main(int argc, char** argv) { return trevalle::win::Main(argc, argv); }
