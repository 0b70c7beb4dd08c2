#pragma once
// Watches the rounds of events: an event that posts itself again whenever
// it is delivered runs once per round, so the gaps between its runs are the
// stretches in which the program's events did not run.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <algorithm>
#include <vector>

namespace yz::bench {

class EventRoundWatch final : public QObject {
 public:
  explicit EventRoundWatch(const QElapsedTimer& clock) : clock_(clock) {}
  void Start() {
    running_ = true;
    rounds_.clear();
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }
  void Stop() { running_ = false; }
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

 protected:
  void customEvent(QEvent*) override {
    if (!running_) return;
    rounds_.push_back(clock_.nsecsElapsed());
    QCoreApplication::postEvent(this, new QEvent(QEvent::User));
  }

 private:
  const QElapsedTimer& clock_;
  bool running_ = false;
  std::vector<qint64> rounds_;
};

}  // namespace yz::bench
