// The worker thread component under Wine: synchronised calls, the finish
// step, chaining from OnFinish, forced stops that abandon a run, and the
// hidden window's life.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/pump/message_pump.h"
#include "thread/win/custom_thread.h"
#include "thread/win/thread_window.h"
#include "utils/win/unique_handle.h"

namespace trevalle::win {
namespace {

using testing::PumpUntil;

void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

HWND FindThreadWindow() { return FindWindowExW(HWND_MESSAGE, nullptr, kThreadWindowClass, nullptr); }

// What a run reports, kept alive by the run itself so that an abandoned
// worker never writes into a finished test's stack.
struct Log {
  std::vector<std::string> events;  // main thread only
  std::atomic<int> executed{0};
  std::atomic<int> finished{0};
  std::atomic<bool> unwound{false};
};

TEST(Thread, SynchronizeRunsOnTheMainThreadAndTheWorkerSeesTheAnswer) {
  const DWORD mainThread = GetCurrentThreadId();
  TkxCustomThread component;
  DWORD workerThread = 0, methodThread = 0;
  int answer = 0, seenAfterwards = 0;
  bool finished = false;
  component.SetOnExecute([&](TkxCustomThread& sender) {
    workerThread = GetCurrentThreadId();
    sender.Synchronize([&] {
      methodThread = GetCurrentThreadId();
      answer = 42;
    });
    seenAfterwards = answer;
    sender.Synchronize([] { throw std::runtime_error("dropped on the main thread"); });
    seenAfterwards += 1;
  });
  component.SetOnFinish([&](TkxCustomThread& sender) {
    EXPECT_EQ(&sender, &component);
    EXPECT_EQ(GetCurrentThreadId(), mainThread);
    finished = true;
  });
  EXPECT_TRUE(component.Execute());
  EXPECT_TRUE(component.Executing());
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_NE(workerThread, mainThread);
  EXPECT_EQ(methodThread, mainThread);
  EXPECT_EQ(seenAfterwards, 43);
  ASSERT_TRUE(PumpUntil([&] { return !component.Executing(); }));
}

TEST(Thread, SynchronizeOnTheMainThreadRunsAtOnceUntilTheOwnerGoes) {
  TkxCustomThread component;
  int calls = 0;
  component.Synchronize([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  component.BeginOwnerDestruction();
  component.Synchronize([&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST(Thread, ExceptionsAreReportedThroughOnExceptionAndTheFinishStepStillRuns) {
  struct Case {
    const char* name;
    bool executeThrows, finishThrows;
    std::vector<std::string> expected;
  } cases[] = {
      {"OnExecute raises", true, false, {"exception", "finish"}},
      {"OnFinish raises", false, true, {"finish", "exception"}},
      {"both raise", true, true, {"exception", "finish", "exception"}},
  };
  for (const Case& c : cases) {
    TkxCustomThread component;
    std::vector<std::string> events;
    bool done = false;
    component.SetOnExecute([&](TkxCustomThread&) {
      if (c.executeThrows) throw std::runtime_error("work failed");
    });
    component.SetOnException([&](TkxCustomThread&) {
      events.push_back("exception");
      done = events.size() == c.expected.size();
    });
    component.SetOnFinish([&](TkxCustomThread&) {
      events.push_back("finish");
      done = events.size() == c.expected.size();
      if (c.finishThrows) throw std::runtime_error("finish failed");
    });
    component.Execute();
    ASSERT_TRUE(PumpUntil([&] { return done && !component.Executing(); })) << c.name;
    PumpFor(50);
    EXPECT_EQ(events, c.expected) << c.name;
  }
}

TEST(Thread, NextRunStartedFromOnFinishGetsAFreshThreadAndOneFinishEach) {
  TkxCustomThread component;
  std::set<DWORD> workers;
  std::vector<DWORD> ranOn(1);
  int finishes = 0;
  component.SetOnExecute([&](TkxCustomThread&) { ranOn.back() = GetCurrentThreadId(); });
  component.SetOnFinish([&](TkxCustomThread& sender) {
    ++finishes;
    workers.insert(ranOn.back());
    if (finishes < 5) {
      ranOn.push_back(0);
      sender.Execute();
    }
  });
  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return finishes == 5 && !component.Executing(); }));
  PumpFor(100);
  EXPECT_EQ(finishes, 5);
  EXPECT_EQ(workers.size(), 5u);
  EXPECT_TRUE(PumpUntil([&] { return component.AbandonedThreadCount() == 0; }));
}

TEST(Thread, ExecuteWhileRunningAbandonsTheRunningWork) {
  auto log = std::make_shared<Log>();
  KernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  HANDLE releaseEvent = release.get();
  TkxCustomThread component;
  std::atomic<int> run{0};
  component.SetOnExecute([log, releaseEvent, &run](TkxCustomThread&) {
    if (++run == 1) {
      WaitForSingleObject(releaseEvent, 10000);
      // The first run is abandoned by now: this call must not arrive.
      TkxCustomThread::SynchronizeCurrentRun([log] { log->events.push_back("late sync"); });
    }
    ++log->executed;
  });
  component.SetOnFinish([log](TkxCustomThread&) { log->events.push_back("finish"); });
  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return run == 1; }));
  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return log->events.size() == 1; }));
  SetEvent(releaseEvent);
  ASSERT_TRUE(PumpUntil([&] { return log->executed == 2; }));
  PumpFor(200);
  EXPECT_EQ(log->events, std::vector<std::string>{"finish"});
}

TEST(Thread, ForcedStopWhileBlockedInAReadNeitherWaitsNorReportsAnything) {
  auto log = std::make_shared<Log>();
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  KernelHandle reader(readEnd), writer(writeEnd);
  auto component = std::make_unique<TkxCustomThread>();
  std::atomic<bool> blocked{false};
  component->SetOnExecute([log, readEnd, &blocked](TkxCustomThread&) {
    blocked = true;
    char byte;
    DWORD count = 0;
    ReadFile(readEnd, &byte, 1, &count, nullptr);
    TkxCustomThread::SynchronizeCurrentRun([log] { log->events.push_back("sync after read"); });
    log->unwound = true;
  });
  component->SetOnFinish([log](TkxCustomThread&) { log->events.push_back("finish"); });
  component->SetOnException([log](TkxCustomThread&) { log->events.push_back("exception"); });
  component->Execute();
  ASSERT_TRUE(PumpUntil([&] { return blocked.load(); }));
  Sleep(50);  // well inside ReadFile

  DWORD start = GetTickCount();
  component->Terminate(true);
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_FALSE(component->Executing());
  EXPECT_TRUE(component->Suspended());
  EXPECT_EQ(component->AbandonedThreadCount(), 1u);

  start = GetTickCount();
  component.reset();  // the worker is still blocked: not waited for
  EXPECT_LT(GetTickCount() - start, 500u);
  EXPECT_FALSE(log->unwound);

  DWORD written = 0;
  WriteFile(writer.get(), "x", 1, &written, nullptr);
  ASSERT_TRUE(PumpUntil([&] { return log->unwound.load(); }));
  PumpFor(200);
  EXPECT_TRUE(log->events.empty());
}

TEST(Thread, StopRequestedByTheWorkerUnwindsItAndTheNextRunStartsNormally) {
  auto log = std::make_shared<Log>();
  TkxCustomThread component;
  std::atomic<bool> pastStop{false};
  component.SetOnExecute([log, &pastStop](TkxCustomThread& sender) {
    struct Unwinding {
      Log& log;
      ~Unwinding() { log.unwound = true; }
    } guard{*log};
    if (++log->executed == 1) {
      sender.Terminate(true);
      pastStop = true;
    }
  });
  component.SetOnFinish([log](TkxCustomThread&) { log->events.push_back("finish"); });
  component.SetOnException([log](TkxCustomThread&) { log->events.push_back("exception"); });
  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return log->unwound.load(); }));
  EXPECT_FALSE(pastStop);
  EXPECT_FALSE(component.Executing());
  PumpFor(100);
  EXPECT_TRUE(log->events.empty());

  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return log->events.size() == 1; }));
  EXPECT_EQ(log->events, std::vector<std::string>{"finish"});
}

TEST(Thread, PolitStopIsSeenAtTheWorkersCheckpoint) {
  TkxCustomThread component;
  std::atomic<bool> started{false};
  bool finished = false;
  int rounds = 0;
  component.SetOnExecute([&](TkxCustomThread& sender) {
    started = true;
    while (!sender.Terminated() && rounds < 1000) {
      ++rounds;
      Sleep(5);
    }
  });
  component.SetOnFinish([&](TkxCustomThread&) { finished = true; });
  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
  component.Terminate(false);
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_LT(rounds, 1000);
}

TEST(Thread, PriorityGoesToTheThreadAndToEveryReplacement) {
  TkxCustomThread component;
  EXPECT_EQ(component.Priority(), TThreadPriority::tpNormal);
  component.SetPriority(TThreadPriority::tpTimeCritical);
  EXPECT_EQ(GetThreadPriority(component.Thread().Handle()), 15);
  std::atomic<int> seen{0};
  bool finished = false;
  component.SetOnExecute([&](TkxCustomThread&) { seen = GetThreadPriority(GetCurrentThread()); });
  component.SetOnFinish([&](TkxCustomThread&) { finished = true; });
  component.Execute();
  ASSERT_TRUE(PumpUntil([&] { return finished; }));
  EXPECT_EQ(seen, 15);
  EXPECT_EQ(component.Priority(), TThreadPriority::tpTimeCritical);
}

TEST(Thread, WaitForServesTheWorkersSynchronisedCalls) {
  TkxCustomThread component;
  bool served = false;
  TkxEventThread& thread = component.Thread();
  thread.Run().SetOnExecute([&](TkxCustomThread& sender) { sender.Synchronize([&] { served = true; }); });
  thread.Resume();
  EXPECT_EQ(thread.WaitFor(), 0u);
  EXPECT_TRUE(served);
}

TEST(Thread, NeverStartedThreadObjectEndsWithoutAnyEvent) {
  auto log = std::make_shared<Log>();
  HANDLE duplicate = nullptr;
  {
    TkxCustomThread component;
    component.SetOnExecute([log](TkxCustomThread&) { ++log->executed; });
    component.SetOnFinish([log](TkxCustomThread&) { ++log->finished; });
    component.SetOnException([log](TkxCustomThread&) { ++log->finished; });
    DuplicateHandle(GetCurrentProcess(), component.Thread().Handle(), GetCurrentProcess(), &duplicate,
                    SYNCHRONIZE, FALSE, 0);
  }
  KernelHandle thread(duplicate);
  EXPECT_EQ(WaitForSingleObject(thread.get(), 5000), WAIT_OBJECT_0);
  PumpFor(50);
  EXPECT_EQ(log->executed, 0);
  EXPECT_EQ(log->finished, 0);
}

TEST(Thread, OneHiddenWindowServesAllThreadObjectsAndGoesWithTheLast) {
  ASSERT_EQ(ThreadWindowRefCount(), 0);
  EXPECT_EQ(FindThreadWindow(), nullptr);
  {
    std::vector<std::unique_ptr<TkxCustomThread>> components;
    for (int i = 0; i < 3; ++i) components.push_back(std::make_unique<TkxCustomThread>());
    EXPECT_EQ(ThreadWindowRefCount(), 3);
    const HWND window = FindThreadWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, window, kThreadWindowClass, nullptr), nullptr);
    EXPECT_EQ(ThreadWindow(), window);
    components.pop_back();
    EXPECT_EQ(ThreadWindowRefCount(), 2);
    EXPECT_EQ(FindThreadWindow(), window);
  }
  EXPECT_EQ(ThreadWindowRefCount(), 0);
  EXPECT_EQ(FindThreadWindow(), nullptr);
  EXPECT_EQ(ThreadWindow(), nullptr);
}

}  // namespace
}  // namespace trevalle::win
