#pragma once
// Marks an activity that waits (a reconnect, a login, a formation switch) as
// running for one scope, so that a timer or event that asks for the same
// activity inside its waits can be turned away.

namespace yz {

class ActivityGuard {
 public:
  explicit ActivityGuard(bool& running) : running_(running) { running_ = true; }
  ~ActivityGuard() { running_ = false; }
  ActivityGuard(const ActivityGuard&) = delete;
  ActivityGuard& operator=(const ActivityGuard&) = delete;

 private:
  bool& running_;
};

}  // namespace yz
