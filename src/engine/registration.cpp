#include "engine/registration.h"

#include "engine/scheduler.h"
#include "session/registry.h"

namespace yz {

void RegisterEngine() { SetTimerHook(TimerHook::AutoPlay, OnAutoPlayTimerTick); }

}  // namespace yz
