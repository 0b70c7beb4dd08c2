#pragma once
// The program's global state as one test sees it: every fixture holds a
// TestState (first, so it outlives the fixture's other members), which
// starts the test from a blank session with empty registries and puts every
// replaceable service back when the test ends. Fakes installed by the
// fixture (clock, pump, dialogs, run directory) take their place on top.

namespace yz::test {

class TestState {
 public:
  TestState();
  ~TestState();
  TestState(const TestState&) = delete;
  TestState& operator=(const TestState&) = delete;

  // A blank state at once, for a fixture whose session must let go of its
  // client before the fixture's fake server closes.
  static void Reset();
};

}  // namespace yz::test
