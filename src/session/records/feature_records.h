#pragma once
// The element records of the session's feature lists and the feature state
// records. The feature folders own their meaning; the session only creates
// them zeroed and copies them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace yz {

struct RoleRecord {
  int32_t roleId = 0;
  std::string name;
  int32_t level = 0;
};

struct ItemRecord {
  int32_t playerItemId = 0;
  int32_t itemId = 0;
  std::string name;
  int32_t gridId = 0;
  int32_t upgradeValue1 = 0;
  int32_t upgradeValue2 = 0;
  int32_t count = 0;
  int32_t value6 = 0;
  int32_t value7 = 0;
  int32_t value8 = 0;
  std::array<int32_t, 4> extraValues{};
  int32_t typeId = 0;
  int32_t column4Value = 0;
  int32_t maxStack = 0;
};

struct ResearchEntry {
  int32_t researchId = 0;
  int32_t level = 0;
};

struct ArenaOpponent {
  int32_t playerId = 0;
  std::string name;
  int32_t rank = 0;
};

struct FarmlandRecord {
  int32_t farmlandId = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
  int32_t value5 = 0;
  int32_t growthSecondsLeft = 0;
};

struct FriendRecord {
  int32_t playerId = 0;
  std::string name;
};

struct QuestRecord {
  int32_t questId = 0;
  int32_t state = 0;
  Json data;
};

struct PartnerRecord {
  int32_t partnerId = 0;
  std::string name;
};

struct FarmRoleRecord {
  int32_t roleId = 0;
  std::string name;
  int32_t level = 0;
};

struct PetState {
  int32_t level = 0;
  int32_t stage = 0;
};

struct TowerState {
  int32_t defeats = 0;
};

struct NineRegionsState {
  int32_t defeats = 0;
};

struct SectionMissionEntry {
  int32_t missionId = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};

struct HeroMissionEntry {
  int32_t missionId = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
};

struct MerchantItem {
  int32_t itemId = 0;
  std::string name;
  int32_t price = 0;
};

struct FlowerRankEntry {
  int32_t playerId = 0;
  std::string name;
};

struct TempFateRecord {
  int32_t fateId = 0;
};

struct FateHuntState {
  int32_t value1 = 0;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
  std::vector<TempFateRecord> tempFates{TempFateRecord{}};
};

struct WorldBossEntry {
  int32_t bossId = 0;
  int32_t startTime = 0;
};

struct WorldBossState {
  int32_t bossId = 0;
  int32_t bossPhase = 0;
  int32_t startTime = 0;  // seconds since 1970 of the selected boss; 0 = none
};

struct CampWarState {
  int32_t nextStart = 0;  // seconds since 1970 of the next window; 0 = none
};

struct MultiplayerMember {
  int32_t playerId = 0;
};

struct MultiplayerTeam {
  int32_t teamId = 0;
};

struct MultiplayerState {
  int32_t startTime = 0;  // seconds since 1970 of the open window; 0 = none
  std::vector<MultiplayerTeam> teams{MultiplayerTeam{}};
  std::vector<MultiplayerMember> members{MultiplayerMember{}};
  std::vector<int32_t> numbers{0};
};

struct HerbSeedState {
  int32_t seedId = 0;
};

// One material of a production reel, as the reel data reply lists it.
struct ReelMaterialEntry {
  int32_t materialId = 0;    // item id of the material
  int32_t neededPerReel = 0;  // pieces one reel takes
  int32_t owned = 0;          // pieces the player holds
  int32_t dropMission = 0;    // the mission that drops it
};

// The latest reel data reply. The two leading values come with every reply
// but nothing reads them.
struct FactureReelRecord {
  int32_t value0 = 0;
  int32_t value1 = 0;
  std::vector<ReelMaterialEntry> reelMaterials{ReelMaterialEntry{}};
};

}  // namespace yz
