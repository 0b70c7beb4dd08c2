#pragma once
// Acting while the program waits inside its own loops: a watch calls then()
// once, from the event loop, as soon as done() holds.

#include <QObject>
#include <QTimer>
#include <functional>
#include <utility>

namespace yz::test {

class Watch {
 public:
  Watch(std::function<bool()> done, std::function<void()> then) : done_(std::move(done)), then_(std::move(then)) {
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
      if (!done_()) return;
      timer_.stop();
      then_();
    });
    timer_.start(5);
  }

 private:
  std::function<bool()> done_;
  std::function<void()> then_;
  QTimer timer_;
};

}  // namespace yz::test
