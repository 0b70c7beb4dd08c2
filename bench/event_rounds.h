#pragma once
// Watches the rounds of events: a timer of interval 0 fires once per round
// in which the event loop runs, so the gaps between its runs are the
// stretches in which the program's events did not run. (A posted event
// would not do: a round of events nested in the delivery of a posted event
// does not deliver the events that were posted before it.)
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace yz::bench {

class EventRoundWatch final : public QObject {
 public:
  explicit EventRoundWatch(const QElapsedTimer& clock) : clock_(clock) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { rounds_.push_back(clock_.nsecsElapsed()); });
  }
  void Start() {
    rounds_.clear();
    timer_.start();
  }
  void Stop() { timer_.stop(); }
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
  QTimer timer_;
  std::vector<qint64> rounds_;
};

}  // namespace yz::bench
