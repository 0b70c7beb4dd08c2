#pragma once
// Waiting while the event loop keeps running. WaitPumping is the program's one
// waiting primitive: request waits and HTTP waits are built on it, so timer
// ticks and replies run nested inside a wait.

#include <cstdint>
#include <functional>

namespace yz {

class Pump {
 public:
  virtual ~Pump() = default;
  // Runs the event loop for about ms milliseconds of the current clock, or
  // until Wake() is called.
  virtual void Run(int ms) = 0;
  // Ends the innermost Run early (something a waiter cares about happened).
  virtual void Wake() = 0;
};

Pump& CurrentPump();
void SetPump(Pump* pump);  // nullptr restores the event-loop pump

// Waits ms milliseconds with the event loop running; a wait of 0 (or less)
// processes the pending events once. Returns early (false) when the program
// is quitting; true otherwise.
bool WaitPumping(int ms);
// Waits until done() holds, the ms budget is spent, or the program quits,
// checking every stepMs. Returns done().
bool WaitPumpingUntil(const std::function<bool()>& done, int ms, int stepMs);

// Work that the window is owed before its events run again (a redraw that
// a burst of replies put off): WaitPumping calls the hook before every
// round of events, so nothing stale shows while the program waits.
// nullptr removes it.
using EventPassHook = void (*)();
void SetEventPassHook(EventPassHook hook);
// Runs the hook, then processes the pending events once.
void RunEventPass();
// Runs the hook alone: for event loops that do not go through the pump (a
// modal dialog's own loop).
void RunEventPassHook();
// How many rounds of events waits and RunEventPass have run so far; a
// caller compares two readings to learn whether events ran in between.
uint64_t EventPassCount();
// How many rounds of events run now, one inside another: 0 in the event
// loop itself, 1 inside a wait that it called, and so on. What a round
// runs learns from it whether it runs right inside a given wait.
int PumpDepth();

bool IsQuitting();

// The one question work asks after each wait before it writes anything (a
// log line, a file, a request, a record): has what it acts for ended? True
// once that is gone (a newer login took the session, its window closed) or
// the user chose to end the program. A wait that takes the question names
// its parameter `ended`.
using StepEnded = std::function<bool()>;
// Marks the program as quitting and ends every running wait.
void BeginQuit();
// Tests only: clears the quitting mark.
void ResetQuitting();

}  // namespace yz
