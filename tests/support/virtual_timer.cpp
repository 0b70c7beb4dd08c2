#include "support/virtual_timer.h"

#include <algorithm>

#include "platform/clock.h"
#include "support/fakes.h"

namespace yz::test {

VirtualTimer::VirtualTimer(VirtualPump& pump, int periodMs, std::function<void()> tick)
    : pump_(pump),
      periodMs_(std::max(periodMs, 1)),
      nextMs_(CurrentClock().MonotonicMs() + periodMs_),
      tick_(std::move(tick)),
      handle_(pump.AddAdvanceListener([this] { Check(); })) {}

VirtualTimer::~VirtualTimer() { pump_.RemoveAdvanceListener(handle_); }

void VirtualTimer::Check() {
  // The next due time moves before the tick runs: a tick that waits runs
  // the pump nested, and the nested check must not fire the same period.
  while (CurrentClock().MonotonicMs() >= nextMs_) {
    nextMs_ += periodMs_;
    ++ticks_;
    tick_();
  }
}

}  // namespace yz::test
