#pragma once
// The auto-play scheduler: one pass over the timed events and the daily
// routines, run by the main window's AutoPlayTimer every 180 s and at once by
// the toolbar's start command.

#include <string_view>

namespace yz {

// Runs a routine by name on the session that is current now, as a pass
// does: a timer that reaches a routine of another feature goes through here
// too, so that once the user has chosen to end the program no routine
// starts, whoever asks. A name no feature registered does nothing.
void RunRoutine(std::string_view name);

// One pass. Stops AutoPlayTimer on entry and re-arms it with the period on
// every exit; does nothing inside a pass that is already running.
void OnAutoPlayTimerTick();

}  // namespace yz
