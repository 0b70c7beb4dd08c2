#pragma once
// The one-second clock ("跑秒时钟"). While a player is logged in, every tick
// advances the server clock, counts down the reply wait, the countdown slots
// and the farmlands' growth times, and ticks the status panel's countdown
// labels. Ticks that come late are not made up: it counts ticks, not time.

namespace yz {

// Handler of SecondTimer; works on the current session.
void OnSecondTimerTick();

}  // namespace yz
