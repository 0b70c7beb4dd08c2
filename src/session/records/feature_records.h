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

// One of the player's roles, from the role list reply.
struct RoleRecord {
  int32_t roleId = 0;
  int32_t entryValue1 = 0;
  std::string roleName;
  int32_t level = 0;
  int32_t entryValue6 = 0;
  std::string entryText7;
  int32_t entryValue3 = 0;
  int32_t entryValue4 = 0;
  int32_t entryValue10 = 0;
  int32_t entryValue11 = 0;
  int32_t spareValue = 0;
  int32_t entryValue12 = 0;
  int32_t entryValue13 = 0;
  int32_t entryValue14 = 0;
  std::string entryText8;
  int32_t simpleValue9 = 0;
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

// One research of the player, from the research list reply.
struct ResearchEntry {
  int32_t researchId = 0;
  int32_t entryValue0 = 0;
  std::string name;
  int32_t entryValue2 = 0;
  int32_t entryValue3 = 0;
  int32_t requiredLevel = 0;  // player level the next upgrade needs
  int32_t upgradable = 0;     // 1 when the research can be upgraded
  int32_t cost = 0;           // skill points one upgrade costs
  int32_t entryValue7 = 0;
};

// One arena opponent of the last panel reply.
struct ArenaOpponent {
  int32_t rank = 0;  // the opponent's arena ranking: what a challenge sends
  int32_t playerId = 0;
  std::string name;
  int32_t level = 0;
  int32_t losses = 0;  // the player's recorded defeats by this opponent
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
  int32_t friendId = 0;
  std::string friendName;
  int32_t entryValue1 = 0;
  bool online = false;
};

// One current or receivable quest: what the server says of it joined with its
// row of the game database's Quests table.
struct QuestRecord {
  int32_t questId = 0;
  int32_t questState = 0;     // 1 running, 2 ready to hand in; 0 when receivable
  int32_t questCategory = 0;  // 1 main, 2 side, 3 daily, 4 elite
  int32_t goalType = 0;
  Json killProgress;  // [monster id, killed, needed] entries
  std::string questName;
  int32_t requiredLevel = 0;
  int32_t questColumn7 = 0;
  int32_t questSpare1 = 0;
  int32_t questColumn8 = 0;
  int32_t questSpare2 = 0;
  bool partnerQuest = false;  // a partner is invited instead of fighting
  int32_t questMissionId = 0;
};

struct PartnerRecord {
  int32_t partnerId = 0;
  std::string spareText;
  int32_t entryValue1 = 0;
  int32_t entryValue2 = 0;
  int32_t entryValue3 = 0;
  std::string entryText4;
  std::string entryText5;
  int32_t entryValue6 = 0;
  int32_t entryValue7 = 0;
  int32_t entryValue8 = 0;
  int32_t entryValue9 = 0;
  int32_t entryValue10 = 0;
  int32_t entryValue11 = 0;
  int32_t entryValue12 = 0;
  int32_t entryValue13 = 0;
  int32_t entryValue14 = 0;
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

// The six-paths tower: the first seven values mirror the tower info reply.
struct TowerState {
  int32_t infoValue0 = 0;
  int32_t challengesLeft = 0;
  int32_t nextLayer = 0;  // the layer climbed next
  int32_t infoValue3 = 0;
  int32_t refreshesLeft = 0;
  int32_t refreshBlock = 0;  // a refresh is possible only while 0
  int32_t infoValue6 = 0;
  int32_t defeatCount = 0;  // lost fights since the last won one
};

struct NineRegionsState {
  int32_t region = 0;
  int32_t layer = 0;    // layers won in the region, 0 to 10
  int32_t defeats = 0;  // nothing counts the server's defeats yet
};

struct SectionMissionEntry {
  int32_t missionId = 0;
  int32_t passed = 0;  // 1 once the player has passed the mission
  int32_t extraA = 0;
  int32_t extraB = 0;
};

struct HeroMissionEntry {
  int32_t missionId = 0;
  int32_t sweepable = 0;  // 1 when the server can sweep it now
  int32_t extraValue = 0;
  int32_t available = 0;  // 1 when it is open to the player
};

// One good of the mystery merchant; name, type and price come from the
// game database's Items row.
struct MerchantItem {
  int32_t itemId = 0;
  std::string name;
  int32_t available = 0;  // only 1 is for sale
  int32_t typeId = 0;
  int32_t price = 0;  // in coins
};

struct FlowerRankEntry {
  int32_t playerId = 0;
  std::string nickname;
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

// An open team of the multi-player dungeon's hall.
struct MultiplayerTeamEntry {
  int32_t teamId = 0;
  int32_t open = 0;  // 1 while the team takes members
  int32_t dungeonId = 0;
  int32_t members = 0;  // 3 is full
  std::string name;
};

// A dungeon the hall offers; the same id listed again raises repeatCount.
struct MultiplayerDungeonEntry {
  int32_t dungeonId = 0;
  int32_t repeatCount = 0;
};

struct MultiplayerState {
  int32_t canChallenge = 0;
  int32_t opened = 0;  // the team hall is open
  int32_t inTeam = 0;
  int32_t teamId = 0;     // the team joined; 0 outside a team
  int32_t startTime = 0;  // seconds since 1970 of the window played; 0 = none
  int32_t endTime = 0;
  std::vector<MultiplayerTeamEntry> teams{MultiplayerTeamEntry{}};
  std::vector<MultiplayerDungeonEntry> dungeons{MultiplayerDungeonEntry{}};
  int32_t formationChecked = 0;
  int32_t joinTime = 0;                 // local seconds since 1970 of the last join
  std::vector<int32_t> leftLeaders{0};  // leaders of teams left on time-out
};

struct HerbSeedState {
  int32_t seedId = 0;
};

// One material of a production reel, as the reel data reply lists it.
struct ReelMaterialEntry {
  int32_t materialId = 0;     // item id of the material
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
