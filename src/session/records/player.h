/*
 * Declares the logged-in player's values and the per-day counts as two plain records whose fields
 * all start at zero or empty, for the player module's reply handlers to fill and the rest of the
 * session to read.
 */
#pragma once
// The logged-in player's values and the per-day counts, filled by the player
// module's replies.

#include <cstdint>
#include <string>

namespace yz {

// The power gauge's full mark; the game never reports another maximum.
inline constexpr int32_t kPlayerMaxPower = 200;

// Every field defaults to 0 or empty, so a fresh record has playerId 0 and counts as not logged in
// under the rule beside playerId.
struct PlayerRecord {
  int32_t playerId = 0;  // above 0 means logged in
  std::string nickname;
  int32_t factionId = 0;
  std::string factionName;
  int32_t level = 0;
  int32_t health = 0;
  int32_t maxHealth = 0;
  int32_t power = 0;
  int32_t maxPower = 0;
  int32_t ingot = 0;
  // Coins and the experience pair are 64-bit, unlike the other values here, so large totals fit
  // without wrapping.
  int64_t coins = 0;
  int64_t experience = 0;
  int64_t maxExperience = 0;
  int32_t rank = 0;
  int32_t combatPower = 0;
  int32_t fame = 0;
  int32_t skillPoints = 0;
  int32_t statePoints = 0;
  int32_t contrastValue8 = 0;
  int32_t partnerCount = 0;
  int32_t partnerMax = 0;
  int32_t assistantValue24 = 0;
  int32_t assistantValue12 = 0;
  int32_t bagCapacity = 0;
  int32_t warehouseCapacity = 0;
  int32_t mainRoleId = 0;
  int32_t vipLevel = 0;
  int32_t transport = 0;
  int32_t avatar = 0;
  int32_t townId = 0;
  int32_t infoValue10 = 0;
  int32_t infoValue27 = 0;
  int32_t townKey = 0;
  int32_t jobId = 0;
  int32_t infoValue18 = 0;
  int32_t extraPower = 0;
  int32_t maxExtraPower = 0;
  int32_t maxMissionLock = 0;
  int32_t positionX = 0;
  int32_t positionY = 0;
};

// Every count starts at 0, so a record nobody has filled yet reads as zero for each daily limit.
struct DailyCounters {
  int32_t flowersLeft = 0;
  int32_t fateHuntsLeft = 0;
  int32_t challengeCount = 0;
  int32_t factionIncenseLeft = 0;
  int32_t assistantValue18 = 0;
  int32_t worshipsLeft = 0;
  int32_t rulaiIncenseLeft = 0;
  int32_t dewCount = 0;
  int32_t coinTreeInfo1 = 0;
  int32_t coinTreeInfo2 = 0;
  int32_t xianlingCount = 0;
  int32_t petFeedsLeft = 0;
  int32_t peachesLeft = 0;
  int32_t diceRollsLeft = 0;
  int32_t diceRerollsLeft = 0;
  int32_t dailyQuestCount = 0;
  int32_t sweepBoxState = 0;
  int32_t travelEventsLeft = 0;
  int32_t zodiacDefeats = 0;
  int32_t peachMisses = 0;
  int32_t powerBuyCount = 0;
};

}  // namespace yz
