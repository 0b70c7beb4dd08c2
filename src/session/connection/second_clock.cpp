#include "session/connection/second_clock.h"

#include <cstdint>

#include "session/connection/session_hooks.h"
#include "session/globals.h"

namespace yz {
namespace {

// Slots 11 (the story-mission cooldown, asked again instead of waited for)
// and 20 are not counted.
constexpr int kCountedSlots[] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 7, 10, 12, 13, 14, 19, 17, 21, 18, 16, 15};

}  // namespace

void OnSecondTimerTick() {
  SessionContext& session = CurrentSession();
  // Nothing counts while no player is logged in, the login's own wait
  // included (it measures its time itself).
  if (session.player.playerId <= 0) return;
  ConnectionRecord& connection = session.connection;
  connection.serverTime = static_cast<int32_t>(static_cast<uint32_t>(connection.serverTime) + 1u);
  if (connection.replyWait > 0) --connection.replyWait;
  // A slot at 0 or below stays: -1 means that no time is known.
  for (const int slot : kCountedSlots) {
    if (session.countdowns[slot] > 0) --session.countdowns[slot];
  }
  for (FarmlandRecord& farmland : session.farmlands) {
    if (farmland.growthSeconds >= 1) --farmland.growthSeconds;
  }
  RunCountdownLabelTickHook();
}

}  // namespace yz
