#pragma once
// The per-account automation options. Loaded after login from the account's
// settings file and read by every routine. The comment before each field is
// its slot number: the settings file, the settings window and the engine's
// field table all refer to fields by slot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/json.h"

namespace yz {

// A fixed-length list whose elements are numbered from 1, as the settings
// file's keys ("仙旅优先_1" …) and the boss numbers are. Indexing outside
// 1..N throws rather than reading a neighbouring field.
template <typename T, std::size_t N>
struct OneBasedArray {
  std::array<T, N> values{};

  T& operator[](std::size_t number) { return values.at(number - 1); }
  const T& operator[](std::size_t number) const { return values.at(number - 1); }
  static constexpr std::size_t size() { return N; }
  std::span<T> Span() { return values; }
  auto begin() { return values.begin(); }
  auto end() { return values.end(); }
  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }
  bool operator==(const OneBasedArray&) const = default;
};

struct AutoPlaySettings {
  std::string iniPath;                  // 0
  int32_t hotkeyIndex = 0;              // 1: 0 none, 1..12 = F1..F12
  bool hideTrayIcon = false;            // 2
  bool soundAlert = false;              // 3
  bool autoReconnect = false;           // 4
  int32_t reconnectLimit = 0;           // 5: 0 or below = no limit
  int32_t reconnectPauseMinutes = 0;    // 6
  bool heavenlyFortune = false;         // 7: never stored
  bool autoClaimRewards = false;        // 8
  int32_t spare9 = 0;                   // 9
  bool autoPractice = false;            // 10
  bool autoFreeFateHunt = false;        // 11
  bool autoTravelEvent = false;         // 12
  OneBasedArray<int32_t, 4> travelPriority;  // 13: reward kinds, preferred first
  bool autoDragonPet = false;           // 14
  bool autoLuckyRoll = false;           // 15
  bool autoPeach = false;               // 16
  int32_t peachReserve = 0;             // 17
  bool autoZodiac = false;              // 18
  int32_t zodiacDefeatLimit = 0;        // 19
  bool autoTower = false;               // 20
  int32_t towerSellMode = 0;            // 21
  bool towerHoldAt25 = false;           // 22
  int32_t towerDefeatLimit = 0;         // 23
  bool towerTimed = false;              // 24
  std::string towerTime;                // 25: "hh:mm"
  bool autoNineRegions = false;         // 26
  int32_t nineRegionsDefeatLimit = 0;   // 27
  bool nineRegionsTimed = false;        // 28
  std::string nineRegionsTime;          // 29
  bool autoMainQuests = false;          // 30
  bool autoSideQuests = false;          // 31
  bool autoEliteQuests = false;         // 32
  bool autoDailyQuests = false;         // 33: no key, stays false
  bool skipQuestRewards = false;        // 34
  bool autoArena = false;               // 35
  int32_t arenaMode = 0;                // 36
  int32_t arenaLevelMargin = 0;         // 37
  int32_t arenaPosition = 0;            // 38
  int32_t arenaRankLimit = 0;           // 39
  int32_t arenaFailLimit = 0;           // 40
  bool arenaTimed = false;              // 41
  std::string arenaTime;                // 42
  int32_t arenaReserveCount = 0;        // 43
  bool autoHeroMission = false;         // 44
  int32_t heroMissionStartTown = 0;     // 45
  bool heroMissionTimed = false;        // 46
  std::string heroMissionTime;          // 47
  bool heroMissionSellDrops = false;    // 48
  bool autoMainMission = false;         // 49
  bool mainMissionHighest = false;      // 50
  int32_t mainMissionId = 0;            // 51
  int32_t mainMissionRunPower = 0;      // 52
  int32_t mainMissionReservePower = 0;  // 53
  bool mainMissionTimed = false;        // 54
  std::string mainMissionTime;          // 55
  bool mainMissionSellDrops = false;    // 56
  bool autoResearch = false;            // 57
  bool autoSendFlowers = false;         // 58
  int32_t flowerAmount = 0;             // 59
  std::string flowerTarget;             // 60
  bool autoFactionIncense = false;      // 61
  int32_t factionIncenseKind = 0;       // 62
  bool autoWorship = false;             // 63
  int32_t worshipIncenseKind = 0;       // 64
  bool autoSevenStarSeal = false;       // 65
  bool autoFactionLuckyRoll = false;    // 66
  bool autoMerchantBuy = false;         // 67
  OneBasedArray<bool, 30> merchantGroups;  // 68
  std::string merchantOtherNames;       // 69: "|"-separated
  bool autoFactionWar = false;          // 70
  bool autoAlliance = false;            // 71: written only
  int32_t allianceTower = 0;            // 72: written only
  bool autoMultiMission = false;        // 73
  bool multiMissionOwnTeam = false;     // 74
  bool multiMissionRejoin = false;      // 75: written only
  bool multiMissionLeaveOnTimeout = false;  // 76
  bool autoCampWar = false;             // 77
  bool campWarRejoin = false;           // 78: written only
  bool campWarIngotInspire = false;     // 79
  bool campWarInsightInspire = false;   // 80
  OneBasedArray<bool, 3> worldBossEnabled;            // 81: per boss 1..3
  OneBasedArray<bool, 3> worldBossIngotInspire;       // 82
  OneBasedArray<bool, 3> worldBossInsightInspire;     // 83
  OneBasedArray<int32_t, 3> worldBossReviveHp;        // 84
  OneBasedArray<int32_t, 3> worldBossIngotRevive;     // 85
  OneBasedArray<int32_t, 3> worldBossRebirthHp;       // 86
  OneBasedArray<int32_t, 3> worldBossRebirthInterval; // 87
  OneBasedArray<int32_t, 3> worldBossRebirthTime;     // 88
  int32_t spare89 = 0;                  // 89
  int32_t spare90 = 0;                  // 90
  int32_t spare91 = 0;                  // 91
  int32_t spare92 = 0;                  // 92
  bool autoFarm = false;                // 93
  int32_t expTreePartner1 = 0;          // 94: farm role id, 0 = any partner
  int32_t expTreePartner2 = 0;          // 95
  int32_t seedRefreshCount = 0;         // 96
  int32_t seedRefreshTree = 0;          // 97
  int32_t dewPurchaseCount = 0;         // 98
  Json materialTargets;                 // 99: [item id, ticked, count] entries; never stored
  Json spare100;                        // 100
  bool autoFormation = false;           // 101
  Json formationPlans;                  // 102: plans keyed "1".."13"
};

}  // namespace yz
