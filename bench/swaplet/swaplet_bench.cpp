// Time from the program's exit to the start of the restarted program, with
// 1, 100 and 1000 queued files (plus the program's own new executable).
// The probe logs QueryPerformanceCounter as it exits and as it starts; the
// median of several runs is printed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/swaplet/win/scene.h"
#include "utils/win/wide.h"

namespace {

using namespace trevalle::swaplet::test;

constexpr int kRuns = 7;

double RestartMilliseconds(int queuedFiles, double ticksPerMillisecond) {
  Scene scene(L"bench", L"C:\\swaplet-bench");
  const std::wstring program = scene.App() + L"probe.exe";
  WriteFileBytes(program, ProbeBytes("1"));
  WriteFileBytes(scene.Temp() + L"probe.exe.ueTMP", ProbeBytes("2"));
  std::string queue;
  for (int i = 0; i < queuedFiles; ++i) {
    const std::wstring file = scene.App() + L"file" + std::to_wstring(i) + L".dat";
    WriteFileBytes(file + L".uTMP", "new contents of file " + std::to_string(i));
    queue += trevalle::win::NarrowAnsi(file) + "\r\n";  // the queue file is in the system code page
  }
  WriteFileBytes(scene.Temp() + L"UpgraderQueue.txt", queue);

  Process running = scene.StartProbe(program, L" --hold");
  Process swaplet = scene.StartSwaplet(L" \"" + program + L"\" +/afterupgrade0");
  Sleep(200);  // Swaplet is polling by now
  scene.ReleaseProbe(program);
  if (swaplet.Wait(120000) != 0) throw std::runtime_error("Swaplet did not end");
  std::vector<ProbeRecord> log = scene.WaitForProbeLog(3);
  if (log.size() < 3 || log[1].event != "exit" || log[2].event != "start" || log[2].version != "2")
    throw std::runtime_error("the program was not restarted in its new version");
  return static_cast<double>(log[2].counter - log[1].counter) / ticksPerMillisecond;
}

}  // namespace

int main() {
  try {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double ticksPerMillisecond = static_cast<double>(frequency.QuadPart) / 1000.0;
    for (int files : {1, 100, 1000}) {
      std::vector<double> times;
      for (int run = 0; run < kRuns; ++run) times.push_back(RestartMilliseconds(files, ticksPerMillisecond));
      std::sort(times.begin(), times.end());
      std::printf("exit to restart, %4d queued files: median %7.1f ms (min %.1f, max %.1f, %d runs)\n", files,
                  times[times.size() / 2], times.front(), times.back(), kRuns);
      std::fflush(stdout);
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "swaplet_bench: %s\n", e.what());
    return 1;
  }
}
