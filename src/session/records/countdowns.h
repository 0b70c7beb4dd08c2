/*
 * Keeps the session's countdowns as 22 integers indexed by slot number, with an enum naming the
 * slots in use.
 */
#pragma once
// The session's 22 countdown slots, in seconds.

#include <array>
#include <cstdint>

namespace yz {

enum CountdownSlot : int {
  onlineGiftCountdown = 0,
  practiceCountdown = 2,
  avatarCooldown = 5,
  arenaCountdown = 6,
  merchantCountdown = 7,
  warCooldown = 9,
  travelCountdown = 10,
  missionWarCooldown = 11,
  peachCooldown = 12,
  towerCooldown = 13,
  zodiacCooldown = 14,
  campWarCooldown = 15,
  multiMissionWait = 16,
  worldBossCountdown = 17,
  worldBossKillEstimate = 18,
};

constexpr int kCountdownSlots = 22;

struct Countdowns {
  std::array<int32_t, kCountdownSlots> slots{};
  // Goes through at(), so a slot outside 0 to 21 throws std::out_of_range instead of reading past
  // the array.
  int32_t& operator[](int slot) { return slots.at(static_cast<std::size_t>(slot)); }
  int32_t operator[](int slot) const { return slots.at(static_cast<std::size_t>(slot)); }
};

}  // namespace yz
