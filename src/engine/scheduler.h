#pragma once
// The auto-play scheduler: one pass over the timed events and the daily
// routines, run by the main window's AutoPlayTimer every 180 s and at once by
// the toolbar's start command.

namespace yz {

// One pass. Stops AutoPlayTimer on entry and re-arms it with the period on
// every exit; does nothing inside a pass that is already running.
void OnAutoPlayTimerTick();

}  // namespace yz
