/*
 * Keeps the program's one way of waiting. RunPump wraps each round of events with the pass hook, a
 * round counter and a depth counter, then hands the round to the current Pump, which by default is
 * a stack of nested QEventLoops. WaitPumping repeats rounds until a monotonic deadline passes or
 * quitting is marked. WaitPumpingUntil cuts a budget into such waits while it checks a condition.
 * BeginQuit sets the quitting flag and ends every nested loop, so each wait up the stack returns
 * false in turn.
 */
#include "platform/pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "platform/clock.h"

namespace yz {
namespace {

// Runs a nested event loop for the given time; the loop can be ended early by
// Wake() or by the program quitting.
class EventLoopPump final : public Pump {
 public:
  void Run(int ms) override {
    if (ms <= 0) {
      QCoreApplication::processEvents();
      return;
    }
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(ms);
    // Each nested Run pushes its own loop, so Wake ends only the innermost one while WakeAll ends
    // all of them. The entry is removed once exec returns, so the vector never holds a loop that
    // is gone.
    loops_.push_back(&loop);
    loop.exec();
    loops_.erase(std::remove(loops_.begin(), loops_.end(), &loop), loops_.end());
  }
  void Wake() override {
    if (!loops_.empty()) loops_.back()->quit();
  }
  void WakeAll() {
    for (QEventLoop* loop : loops_) loop->quit();
  }

 private:
  std::vector<QEventLoop*> loops_;
};

EventLoopPump g_eventLoopPump;
Pump* g_pump = &g_eventLoopPump;
bool g_quitting = false;
EventPassHook g_eventPassHook = nullptr;
uint64_t g_eventPasses = 0;
int g_pumpDepth = 0;

void RunPump(int ms) {
  RunEventPassHook();
  ++g_eventPasses;
  ++g_pumpDepth;
  CurrentPump().Run(ms);
  --g_pumpDepth;
}

}  // namespace

Pump& CurrentPump() { return *g_pump; }
void SetPump(Pump* pump) { g_pump = pump ? pump : &g_eventLoopPump; }

void SetEventPassHook(EventPassHook hook) { g_eventPassHook = hook; }
void RunEventPass() { RunPump(0); }
void RunEventPassHook() {
  if (g_eventPassHook) g_eventPassHook();
}
uint64_t EventPassCount() { return g_eventPasses; }
int PumpDepth() { return g_pumpDepth; }

bool IsQuitting() { return g_quitting; }
void BeginQuit() {
  g_quitting = true;
  g_eventLoopPump.WakeAll();
  g_pump->Wake();
}
void ResetQuitting() { g_quitting = false; }

bool WaitPumping(int ms) {
  if (g_quitting) return false;
  Clock& clock = CurrentClock();
  const int64_t deadline = clock.MonotonicMs() + std::max(ms, 0);
  // At least one round, so that a wait of 0 still processes what is pending.
  int64_t left = deadline - clock.MonotonicMs();
  // Example: ms = 0 gives a deadline equal to now and left = 0, so one RunPump(0) runs, left stays
  // at 0 or below, and the call returns true.
  do {
    RunPump(static_cast<int>(std::max<int64_t>(left, 0)));
    if (g_quitting) return false;
    left = deadline - clock.MonotonicMs();
  } while (left > 0);
  return true;
}

bool WaitPumpingUntil(const std::function<bool()>& done, int ms, int stepMs) {
  Clock& clock = CurrentClock();
  const int64_t deadline = clock.MonotonicMs() + std::max(ms, 0);
  // A step of 0 or less would turn the loop into single passes with no waiting, so every slice is
  // at least 1 ms. Example: ms = 100 and stepMs = 10 checks done() about every 10 ms until it
  // holds or the 100 ms are spent.
  stepMs = std::max(stepMs, 1);
  while (!done()) {
    const int64_t left = deadline - clock.MonotonicMs();
    if (left <= 0 || g_quitting) break;
    if (!WaitPumping(static_cast<int>(std::min<int64_t>(left, stepMs)))) break;
  }
  return done();
}

}  // namespace yz
