#pragma once
// What the world-boss pass and the execution timer share.

#include <cstdint>

#include "session/globals.h"

namespace yz::world_boss {

// The ready spot: x 500 and a y drawn from 365 to 610; the player counts as
// away from it while standing left of x 400.
inline constexpr int32_t kReadySpotX = 500;
inline constexpr int32_t kReadySpotLowY = 365;
inline constexpr int32_t kReadySpotHighY = 610;
inline constexpr int32_t kAwayFromReadySpotX = 400;

// The boss maps are towns 10 to 12; leaving one goes to the first town.
inline constexpr int32_t kFirstBossTown = 10;
inline constexpr int32_t kLastBossTown = 12;
inline constexpr int32_t kHomeTown = 1;

bool AnyBossEnabled(const AutoPlaySettings& settings);

// Back to the player's town, or to the first town from a boss map.
void ReturnToTown(SessionContext& session);

enum class Moved { Done, Ended };
// Walks from where the player stands to the ready spot in two moves.
Moved MoveToReadySpot(SessionContext& session, const SessionWatch& watch);

}  // namespace yz::world_boss
