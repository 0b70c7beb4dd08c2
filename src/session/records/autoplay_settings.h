/*
 * Holds the per-account options as one plain struct with one field for each Slot value, numbered 0
 * through 102 in the same order. A helper array numbered from 1 carries the grouped options, and a
 * check reports whether the account's file has been read. A group such as the three world bosses
 * or the thirty merchant groups fills a single slot with a OneBasedArray. The free-form options
 * (material targets, formation plans, slot 100) are Json values.
 */
#pragma once
// The per-account automation options. Loaded after login from the account's
// settings file and read by every routine. The comment beside each field is
// its slot number; the settings window and the engine's field table reach
// fields by their Slot.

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
  // Value-initialised, so a fresh array holds zeros or false.
  std::array<T, N> values{};

  // The number is shifted down by one and checked by std::array::at. Number 0 wraps to the largest
  // size_t and N+1 reaches index N, and both throw std::out_of_range. merchantGroups[30] reads
  // values[29].
  T& operator[](std::size_t number) { return values.at(number - 1); }
  const T& operator[](std::size_t number) const { return values.at(number - 1); }
  static constexpr std::size_t size() { return N; }
  // The span is zero-based and does not shift: Span()[0] is element 1. It has no const overload,
  // so a const array cannot give one.
  std::span<T> Span() { return values; }
  // Iteration visits elements 1 through N in order, using the zero-based storage directly.
  auto begin() { return values.begin(); }
  auto end() { return values.end(); }
  // These const overloads let a const settings object be walked with range-for, even though it
  // cannot be indexed into a span.
  auto begin() const { return values.begin(); }
  auto end() const { return values.end(); }
  // Two arrays are equal only when all N elements are equal, compared in order.
  bool operator==(const OneBasedArray&) const = default;
};

// The slot of each field, by name. The numbers are the ones the settings
// file's tools and the field table have always used; never renumber them.
enum class Slot : int {
  // The numbers run from 0 to 102 with no gaps, and each matches the AutoPlaySettings field
  // carrying the same number in its comment.
  IniPath = 0,
  HotkeyIndex = 1,
  HideTrayIcon = 2,
  SoundAlert = 3,
  AutoReconnect = 4,
  ReconnectLimit = 5,
  ReconnectPauseMinutes = 6,
  HeavenlyFortune = 7,
  AutoClaimRewards = 8,
  // Keeps number 9 occupied so the later slots stay contiguous; its field is the plain integer
  // spare9.
  Spare9 = 9,
  AutoPractice = 10,
  AutoFreeFateHunt = 11,
  AutoTravelEvent = 12,
  // One slot holds all four priorities. The elements of the array have no slot numbers of their
  // own.
  TravelPriority = 13,
  AutoDragonPet = 14,
  AutoLuckyRoll = 15,
  AutoPeach = 16,
  PeachReserve = 17,
  AutoZodiac = 18,
  ZodiacDefeatLimit = 19,
  AutoTower = 20,
  TowerSellMode = 21,
  TowerHoldAt25 = 22,
  TowerDefeatLimit = 23,
  TowerTimed = 24,
  TowerTime = 25,
  AutoNineRegions = 26,
  NineRegionsDefeatLimit = 27,
  NineRegionsTimed = 28,
  NineRegionsTime = 29,
  AutoMainQuests = 30,
  AutoSideQuests = 31,
  AutoEliteQuests = 32,
  AutoDailyQuests = 33,
  SkipQuestRewards = 34,
  AutoArena = 35,
  ArenaMode = 36,
  ArenaLevelMargin = 37,
  ArenaPosition = 38,
  ArenaRankLimit = 39,
  ArenaFailLimit = 40,
  ArenaTimed = 41,
  ArenaTime = 42,
  ArenaReserveCount = 43,
  AutoHeroMission = 44,
  HeroMissionStartTown = 45,
  HeroMissionTimed = 46,
  HeroMissionTime = 47,
  HeroMissionSellDrops = 48,
  AutoMainMission = 49,
  MainMissionHighest = 50,
  MainMissionId = 51,
  MainMissionRunPower = 52,
  MainMissionReservePower = 53,
  MainMissionTimed = 54,
  MainMissionTime = 55,
  MainMissionSellDrops = 56,
  AutoResearch = 57,
  AutoSendFlowers = 58,
  FlowerAmount = 59,
  FlowerTarget = 60,
  AutoFactionIncense = 61,
  FactionIncenseKind = 62,
  AutoWorship = 63,
  WorshipIncenseKind = 64,
  AutoSevenStarSeal = 65,
  AutoFactionLuckyRoll = 66,
  AutoMerchantBuy = 67,
  // Thirty flags share this one slot, indexed 1 to 30 inside the field.
  MerchantGroups = 68,
  MerchantOtherNames = 69,
  AutoFactionWar = 70,
  AutoAlliance = 71,
  AllianceTower = 72,
  AutoMultiMission = 73,
  MultiMissionOwnTeam = 74,
  MultiMissionRejoin = 75,
  MultiMissionLeaveOnTimeout = 76,
  AutoCampWar = 77,
  CampWarRejoin = 78,
  CampWarIngotInspire = 79,
  CampWarInsightInspire = 80,
  // Each of the slots 81 to 88 holds three values, one per boss number. So boss 2's revive
  // threshold is worldBossReviveHp[2] within slot 84, not a separate slot.
  WorldBossEnabled = 81,
  WorldBossIngotInspire = 82,
  WorldBossInsightInspire = 83,
  WorldBossReviveHp = 84,
  WorldBossIngotRevive = 85,
  WorldBossRebirthHp = 86,
  WorldBossRebirthInterval = 87,
  WorldBossRebirthTime = 88,
  Spare89 = 89,
  Spare90 = 90,
  Spare91 = 91,
  Spare92 = 92,
  AutoFarm = 93,
  ExpTreePartner1 = 94,
  ExpTreePartner2 = 95,
  SeedRefreshCount = 96,
  SeedRefreshTree = 97,
  DewPurchaseCount = 98,
  // This slot and slots 100 and 102 are Json fields rather than fixed types.
  MaterialTargets = 99,
  Spare100 = 100,
  AutoFormation = 101,
  // This is the highest slot; kSettingSlotCount is one more than its number.
  FormationPlans = 102,
};
// Equals FormationPlans + 1. A slot added after 102 must raise this count together with the enum
// and the struct.
inline constexpr int kSettingSlotCount = 103;

// The fields follow slot order, and the trailing comments give the numbers. A default-constructed
// object has every number 0, every flag false and every string empty. Because iniPath is empty,
// AccountSettingsLoaded reads such an object as not yet loaded.
struct AutoPlaySettings {
  // Empty until the login reads the account's file. AccountSettingsLoaded tests exactly this
  // field.
  std::string iniPath;                                 // 0
  int32_t hotkeyIndex = 0;                             // 1: 0 none, 1..12 = F1..F12
  bool hideTrayIcon = false;                           // 2
  bool soundAlert = false;                             // 3
  bool autoReconnect = false;                          // 4
  int32_t reconnectLimit = 0;                          // 5: 0 or below = no limit
  int32_t reconnectPauseMinutes = 0;                   // 6
  bool heavenlyFortune = false;                        // 7: never stored
  bool autoClaimRewards = false;                       // 8
  int32_t spare9 = 0;                                  // 9
  bool autoPractice = false;                           // 10
  bool autoFreeFateHunt = false;                       // 11
  bool autoTravelEvent = false;                        // 12
  // Index 1 is the first preference and index 4 the last. Index 0 throws.
  OneBasedArray<int32_t, 4> travelPriority;            // 13: reward kinds, preferred first
  bool autoDragonPet = false;                          // 14
  bool autoLuckyRoll = false;                          // 15
  bool autoPeach = false;                              // 16
  int32_t peachReserve = 0;                            // 17
  bool autoZodiac = false;                             // 18
  int32_t zodiacDefeatLimit = 0;                       // 19
  bool autoTower = false;                              // 20
  int32_t towerSellMode = 0;                           // 21
  bool towerHoldAt25 = false;                          // 22
  int32_t towerDefeatLimit = 0;                        // 23
  bool towerTimed = false;                             // 24
  std::string towerTime;                               // 25: "hh:mm"
  bool autoNineRegions = false;                        // 26
  int32_t nineRegionsDefeatLimit = 0;                  // 27
  bool nineRegionsTimed = false;                       // 28
  std::string nineRegionsTime;                         // 29
  bool autoMainQuests = false;                         // 30
  bool autoSideQuests = false;                         // 31
  bool autoEliteQuests = false;                        // 32
  bool autoDailyQuests = false;                        // 33: no key, stays false
  bool skipQuestRewards = false;                       // 34
  bool autoArena = false;                              // 35
  int32_t arenaMode = 0;                               // 36
  int32_t arenaLevelMargin = 0;                        // 37
  int32_t arenaPosition = 0;                           // 38
  int32_t arenaRankLimit = 0;                          // 39
  int32_t arenaFailLimit = 0;                          // 40
  bool arenaTimed = false;                             // 41
  std::string arenaTime;                               // 42
  int32_t arenaReserveCount = 0;                       // 43
  bool autoHeroMission = false;                        // 44
  int32_t heroMissionStartTown = 0;                    // 45
  bool heroMissionTimed = false;                       // 46
  std::string heroMissionTime;                         // 47
  bool heroMissionSellDrops = false;                   // 48
  bool autoMainMission = false;                        // 49
  bool mainMissionHighest = false;                     // 50
  int32_t mainMissionId = 0;                           // 51
  int32_t mainMissionRunPower = 0;                     // 52
  int32_t mainMissionReservePower = 0;                 // 53
  bool mainMissionTimed = false;                       // 54
  std::string mainMissionTime;                         // 55
  bool mainMissionSellDrops = false;                   // 56
  bool autoResearch = false;                           // 57
  bool autoSendFlowers = false;                        // 58
  int32_t flowerAmount = 0;                            // 59
  std::string flowerTarget;                            // 60
  bool autoFactionIncense = false;                     // 61
  int32_t factionIncenseKind = 0;                      // 62
  bool autoWorship = false;                            // 63
  int32_t worshipIncenseKind = 0;                      // 64
  bool autoSevenStarSeal = false;                      // 65
  bool autoFactionLuckyRoll = false;                   // 66
  bool autoMerchantBuy = false;                        // 67
  // Group number g is merchantGroups[g], for g from 1 to 30.
  OneBasedArray<bool, 30> merchantGroups;              // 68
  std::string merchantOtherNames;                      // 69: "|"-separated
  bool autoFactionWar = false;                         // 70
  bool autoAlliance = false;                           // 71: written only
  int32_t allianceTower = 0;                           // 72: written only
  bool autoMultiMission = false;                       // 73
  bool multiMissionOwnTeam = false;                    // 74
  bool multiMissionRejoin = false;                     // 75: written only
  bool multiMissionLeaveOnTimeout = false;             // 76
  bool autoCampWar = false;                            // 77
  bool campWarRejoin = false;                          // 78: written only
  bool campWarIngotInspire = false;                    // 79
  bool campWarInsightInspire = false;                  // 80
  // The eight world-boss fields are indexed by boss number 1 to 3, the same across all of them.
  OneBasedArray<bool, 3> worldBossEnabled;             // 81: per boss 1..3
  OneBasedArray<bool, 3> worldBossIngotInspire;        // 82
  OneBasedArray<bool, 3> worldBossInsightInspire;      // 83
  OneBasedArray<int32_t, 3> worldBossReviveHp;         // 84
  OneBasedArray<int32_t, 3> worldBossIngotRevive;      // 85
  OneBasedArray<int32_t, 3> worldBossRebirthHp;        // 86
  OneBasedArray<int32_t, 3> worldBossRebirthInterval;  // 87
  OneBasedArray<int32_t, 3> worldBossRebirthTime;      // 88
  int32_t spare89 = 0;                                 // 89
  int32_t spare90 = 0;                                 // 90
  int32_t spare91 = 0;                                 // 91
  int32_t spare92 = 0;                                 // 92
  bool autoFarm = false;                               // 93
  int32_t expTreePartner1 = 0;                         // 94: farm role id, 0 = any partner
  int32_t expTreePartner2 = 0;                         // 95
  int32_t seedRefreshCount = 0;                        // 96
  int32_t seedRefreshTree = 0;                         // 97
  int32_t dewPurchaseCount = 0;                        // 98
  // A default Json field; the settings code decides its shape, given in the trailing comment.
  Json materialTargets;                                // 99: [item id, ticked, count] entries; never stored
  Json spare100;                                       // 100
  bool autoFormation = false;                          // 101
  Json formationPlans;                                 // 102: plans keyed "1".."13"
};

// Whether the login has read the account's file into these settings: it
// sets the path as it reads the file, with nothing in between, so a session
// whose player is in but whose set-up has not come that far has no path,
// and its settings are still the file's defaults.
inline bool AccountSettingsLoaded(const AutoPlaySettings& settings) { return !settings.iniPath.empty(); }

}  // namespace yz
