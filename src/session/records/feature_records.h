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

// One farmland of the herb farm, from the farmland list reply.
struct FarmlandRecord {
  int32_t landId = 0;
  std::string roleName;  // the role working the land
  std::string entry2Text;
  int32_t entry1Value = 0;
  int32_t sortKey = 0;        // the list is kept highest first
  int32_t growthSeconds = 0;  // until the land is free; 0 = free
  int32_t entry10Value = 0;
  int32_t herbKind = 0;
  bool entry12IsOne = false;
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

// A role that can work the herb farm.
struct FarmRoleRecord {
  int32_t roleId = 0;
  std::string name;
  int32_t level = 0;
  int32_t state = 0;
};

// The dragon-king pet.
struct PetState {
  int32_t petLevel = 0;
  int32_t petStage = 0;  // 10 is the stage at which the pet can evolve
  int32_t petExp = 0;
  int32_t petExpNeeded = 0;  // at this level and stage, from the PetExp table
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

// One fate in the temporary fate bag; name and quality from its Fates row.
struct TempFateRecord {
  int32_t tempId = 0;  // the server's id, which a sale names
  std::string name;
  int32_t quality = 0;  // 1 to 8
  int32_t fateId = 0;
};

struct FateHuntState {
  int32_t fateNpcId = 0;  // the NPC the next hunt appoints
  int32_t fateFlameTotal = 0;
  std::vector<TempFateRecord> tempFates{TempFateRecord{}};
};

// One boss of the world-boss schedule, as one entry of the schedule reply
// gives it. The times are seconds since 1970 once the reply is read.
struct WorldBossEntry {
  int32_t bossId = 0;
  int32_t value1 = 0;  // stored, not used
  int32_t value2 = 0;  // stored, not used
  int32_t phase = 0;
  int32_t value4 = 0;  // stored, not used
  int32_t startTime = 0;
  int32_t endTime = 0;
  bool operator==(const WorldBossEntry&) const = default;
};

// The world boss of the current or next event and the model of its health.
struct WorldBossState {
  int32_t bossIndex = 0;  // 1..3 when valid
  int32_t phase = 0;      // 0 not open yet, 1 open, 2 closed, 3 over
  int32_t bossX = 0;
  int32_t bossY = 0;
  int64_t serverHp = 0;  // as the server last reported it; 0 until it does
  int64_t fullHp = 0;
  int32_t buffLevel = 0;  // inspire level, 0..100
  int32_t paidRevives = 0;
  int32_t rebirthsLeft = 0;
  int32_t inBossMap = 0;
  int32_t startTime = 0;  // seconds since 1970 of the picked boss; 0 = none
  int32_t endTime = 0;
  int64_t hpEstimate = 0;
  int32_t rateStartTime = 0;  // the damage rate is measured from here
  int64_t damageRate = 0;     // health per second, an int32 value widened
  int32_t nearDeath = 0;
  int32_t lastKillEstimate = 0;
  int32_t probeRevived = 0;
  int32_t revivePending = 0;  // a death-cooldown clear went out, no fight won since
  int32_t probeReborn = 0;
  int32_t formationChecked = 0;
};

// The camp war's window and the player's place in it.
struct CampWarState {
  int32_t buffLevel = 0;
  int32_t formationDone = 0;
  int32_t inScene = 0;
  int32_t joined = 0;       // queued for the next battle
  int32_t windowStart = 0;  // seconds since 1970 of the chosen window; 0 = none
  int32_t windowEnd = 0;
  int32_t status = 0;  // kept with the record, never read
  int32_t battlesSinceResult = 0;
  int32_t lastResultRequest = 0;  // serverTime of the last get_war_result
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

// The seed values of the last seed reply; value1 is its quality.
struct HerbSeedState {
  int32_t value0 = 0;
  int32_t value1 = 0;
  int32_t value2 = 0;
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
