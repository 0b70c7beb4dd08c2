#pragma once
// A periodic timer on the fake clock: it fires from the virtual pump's
// advances, once for every period that has passed, so that a test's waits of
// many seconds see the program's timers (the one-second clock, the
// heartbeat) tick as they would in real time.

#include <cstdint>
#include <functional>

namespace yz::test {

class VirtualPump;

class VirtualTimer {
 public:
  VirtualTimer(VirtualPump& pump, int periodMs, std::function<void()> tick);
  ~VirtualTimer();
  VirtualTimer(const VirtualTimer&) = delete;
  VirtualTimer& operator=(const VirtualTimer&) = delete;

  int ticks() const { return ticks_; }

 private:
  void Check();

  VirtualPump& pump_;
  int64_t periodMs_;
  int64_t nextMs_;
  std::function<void()> tick_;
  int handle_;
  int ticks_ = 0;
};

}  // namespace yz::test
