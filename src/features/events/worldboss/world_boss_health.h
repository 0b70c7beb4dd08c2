#pragma once
// The model of the boss's health that the fight result and the hurt push
// keep: the damage rate since a reference time and the seconds until the
// boss dies. Every conversion from a double saturates at its type's bounds,
// so no server value can make a conversion undefined.

#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/json.h"

namespace yz::world_boss {

// floor(value) as an int32, saturated; 0 for NaN.
inline int32_t FloorToInt32(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  if (floored >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  if (floored <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(floored);
}

// Health lost per second since rateStart. No time elapsed gives no rate; a
// negative elapsed time (before the measuring starts) keeps its sign.
inline int64_t DamageRate(int64_t fullHp, int64_t hp, int32_t serverTime, int32_t rateStart) {
  const int64_t elapsed = int64_t{serverTime} - rateStart;
  if (elapsed == 0) return 0;
  return FloorToInt32((static_cast<double>(fullHp) - static_cast<double>(hp)) / static_cast<double>(elapsed));
}

// The estimate that means "not in sight": no rate, no end to predict.
inline constexpr int32_t kNoKillEstimate = std::numeric_limits<int32_t>::max();

inline int32_t KillEstimate(int64_t hp, int64_t rate) {
  if (rate == 0) return kNoKillEstimate;
  return FloorToInt32(static_cast<double>(hp) / static_cast<double>(rate));
}

// The health a hidden report stands for: the full health less what the rate
// took since rateStart.
inline int64_t ExtrapolatedHp(int64_t fullHp, int64_t rate, int32_t serverTime, int32_t rateStart) {
  const double elapsed = static_cast<double>(int64_t{serverTime} - rateStart);
  return TruncateToInt64(static_cast<double>(fullHp) - static_cast<double>(rate) * elapsed);
}

}  // namespace yz::world_boss
