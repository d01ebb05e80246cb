// Time from the program's exit to the start of the restarted program, with
// 1, 100 and 1000 replaced files (plus the program's own new executable; at
// most 100 files a folder, as a release's files are),
// with Swaplet's journal and without it (the test build's switch that leaves
// the journal out and changes nothing else), beside the time Wine takes to
// start a program at all. The probe logs QueryPerformanceCounter as it exits
// and as it starts; the median of several runs is printed.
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

constexpr int kRuns = 5;
constexpr int kFilesPerFolder = 100;

double Milliseconds(long long ticks) {
  static const double ticksPerMillisecond = [] {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1000.0;
  }();
  return static_cast<double>(ticks) / ticksPerMillisecond;
}

// From asking Wine to start the probe to the probe's first line of code.
double StartMilliseconds() {
  Scene scene(L"bench-start", L"C:\\swaplet-bench");
  const std::wstring program = scene.App() + L"probe.exe";
  WriteFileBytes(program, ProbeBytes("1"));
  LARGE_INTEGER before;
  QueryPerformanceCounter(&before);
  if (scene.Start(program, L"").Wait(30000) != 0) throw std::runtime_error("the probe did not end");
  std::vector<ProbeRecord> log = scene.WaitForProbeLog(1);
  if (log.empty()) throw std::runtime_error("the probe did not start");
  return Milliseconds(log[0].counter - before.QuadPart);
}

double RestartMilliseconds(int files, bool journal) {
  Scene scene(L"bench", L"C:\\swaplet-bench");
  const std::wstring program = scene.App() + L"probe.exe";
  WriteFileBytes(program, ProbeBytes("1"));
  WriteFileBytes(scene.Temp() + L"probe.exe.ueTMP", ProbeBytes("2"));
  std::string queue = "#queue utf-8\r\n" + trevalle::win::Narrow(scene.Temp()) + "probe.exe.ueTMP\r\n";
  for (int i = 0; i < files; ++i) {
    const std::wstring folder = scene.App() + L"part" + std::to_wstring(i / kFilesPerFolder) + L"\\";
    if (i % kFilesPerFolder == 0) CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring file = folder + L"file" + std::to_wstring(i) + L".dat";
    WriteFileBytes(file, "old contents of file " + std::to_string(i));
    WriteFileBytes(file + L".uTMP", "new contents of file " + std::to_string(i));
    queue += trevalle::win::Narrow(file) + "\r\n";
  }
  WriteFileBytes(scene.Temp() + L"UpgraderQueue.txt", queue);
  if (!journal) scene.SetVariable(L"TREVALLE_SWAPLET_FAULT", L"no-journal");

  Process running = scene.StartProbe(program, L" --hold");
  Process swaplet =
      scene.StartSwaplet(Scene::Arguments(program, GetProcessId(running.handle.get())), SwapletFaultsExe());
  Sleep(200);  // Swaplet is waiting by now
  scene.ReleaseProbe(program);
  if (swaplet.Wait(120000) != 0) throw std::runtime_error("Swaplet did not end");
  std::vector<ProbeRecord> log = scene.WaitForProbeLog(3);
  for (int i = 0; i < 5 && log.size() < 3; ++i) log = scene.WaitForProbeLog(3);  // a busy machine
  if (log.size() < 3 || log[1].event != "exit" || log[2].event != "start" || log[2].version != "2")
    throw std::runtime_error("the program was not restarted in its new version");
  return Milliseconds(log[2].counter - log[1].counter);
}

template <typename Measure>
void PrintMedian(const char* what, Measure measure) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) times.push_back(measure());
  std::sort(times.begin(), times.end());
  std::printf("%-46s median %7.1f ms (min %.1f, max %.1f, %d runs)\n", what, times[times.size() / 2], times.front(),
              times.back(), kRuns);
  std::fflush(stdout);
}

}  // namespace

int main() {
  try {
    PrintMedian("start of a program (Wine's floor):", StartMilliseconds);
    for (int files : {1, 100, 1000}) {
      for (bool journal : {true, false}) {
        char what[64];
        std::snprintf(what, sizeof what, "exit to restart, %4d files, %s:", files, journal ? "journal" : "no journal");
        PrintMedian(what, [&] { return RestartMilliseconds(files, journal); });
      }
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "swaplet_bench: %s\n", e.what());
    return 1;
  }
}
