#pragma once
// A login that takes the session over once, at a moment of virtual time.

#include <string>
#include <utility>

#include "session/globals.h"
#include "support/virtual_timer.h"

namespace yz::test {

// Once ms of virtual time have passed, inside whatever wait runs then, a
// login replaces the session with a copy of it that awaits a reply of its
// own.
class Takeover {
 public:
  Takeover(VirtualPump& pump, int ms, std::string awaited)
      : timer_(pump, ms, [this, awaited = std::move(awaited)] {
          if (taken_) return;
          taken_ = true;
          SessionContext fresh = CurrentSession();
          fresh.connection.pendingAction = awaited;
          InstallSession(std::move(fresh));
        }) {}

  bool taken() const { return taken_; }

 private:
  bool taken_ = false;  // before the timer, which reads it
  VirtualTimer timer_;
};

}  // namespace yz::test
