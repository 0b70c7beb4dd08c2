#pragma once
// What the camp war's replies, pushes and routine share.

#include <cstdint>

#include "session/globals.h"
#include "session/requests.h"

namespace yz::camp_war {

// The kind of fight cooldown that the camp war has.
inline constexpr int32_t kCooldownKind = 23;
// The longest the routine waits for a battle's outcome.
inline constexpr int32_t kBattleCountdown = 40;

inline void AskCooldown(SessionContext& session) { RequestPlayerGetPlayerWarCdTime(session, kCooldownKind); }

inline void CapCountdown(SessionContext& session) {
  int32_t& countdown = session.countdowns[campWarCooldown];
  if (countdown > kBattleCountdown) countdown = kBattleCountdown;
}

}  // namespace yz::camp_war
