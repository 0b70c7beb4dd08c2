#pragma once
// The program's clock, moved on by hand while real time runs: a test lets
// the program's own bounds pass (a page's half minute, a hold's bound) at
// once, and keeps them from passing on a slow machine by not moving it.

#include <QElapsedTimer>
#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/pump.h"

namespace yz::test {

class ShiftedClock final : public Clock {
 public:
  ShiftedClock() : real_(CurrentClock()) { SetClock(this); }
  ~ShiftedClock() override { SetClock(nullptr); }
  ShiftedClock(const ShiftedClock&) = delete;
  ShiftedClock& operator=(const ShiftedClock&) = delete;
  int64_t MonotonicMs() const override { return real_.MonotonicMs() + shiftMs; }
  int64_t UtcMilliseconds() const override { return real_.UtcMilliseconds() + shiftMs; }
  LocalTime Local() const override { return real_.Local(); }
  int64_t shiftMs = 0;

 private:
  Clock& real_;
};

// A test's own wait while it moves the clock on: until done() holds or ms
// of real time have passed. Returns done().
inline bool WaitRealUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer waited;
  waited.start();
  while (!done() && waited.elapsed() < ms && !IsQuitting()) WaitPumpingUntil(done, 50, 10);
  return done();
}

}  // namespace yz::test
