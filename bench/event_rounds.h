#pragma once
// Watches the rounds of events that the program runs: installed as the
// pump, it notes the time of every round before processing the pending
// events, so the gaps between rounds are the stretches in which the
// program's events did not run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "platform/pump.h"

namespace yz::bench {

class EventRoundWatch final : public Pump {
 public:
  explicit EventRoundWatch(const QElapsedTimer& clock) : clock_(clock) {}
  ~EventRoundWatch() override { Stop(); }
  void Start() {
    rounds_.clear();
    SetPump(this);
  }
  void Stop() { SetPump(nullptr); }
  // Only the rounds of the cutting (no waits run here).
  void Run(int) override {
    rounds_.push_back(clock_.nsecsElapsed());
    QCoreApplication::processEvents();
  }
  void Wake() override {}
  // The longest gap between from, the rounds seen between from and to, and
  // to; times in ns on the clock, the result in ms.
  double LongestStretchMs(qint64 from, qint64 to) const {
    double longest = 0;
    qint64 last = from;
    for (const qint64 at : rounds_) {
      if (at < from || at > to) continue;
      longest = std::max(longest, static_cast<double>(at - last) / 1e6);
      last = at;
    }
    return std::max(longest, static_cast<double>(to - last) / 1e6);
  }

 private:
  const QElapsedTimer& clock_;
  std::vector<qint64> rounds_;
};

}  // namespace yz::bench
