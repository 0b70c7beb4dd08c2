/*
 * Hooks the connection's second and pulse timer handlers into the session's registry.
 */
#include "session/connection/registration.h"

#include "session/connection/game_connection.h"
#include "session/connection/second_clock.h"
#include "session/registry.h"

namespace yz {

void RegisterConnection() {
  SetTimerHook(TimerHook::Second, OnSecondTimerTick);
  // While offline, the pulse tick tries a reconnect; otherwise it asks for the player's server
  // time.
  SetTimerHook(TimerHook::Pulse, OnPulseTimerTick);
}

}  // namespace yz
