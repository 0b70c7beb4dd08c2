#pragma once
// The program's global records: the application record, the one game session,
// the protocol tables and the game database. All of them are touched on the
// GUI thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/download_task.h"
#include "platform/json.h"
#include "session/records/autoplay_settings.h"
#include "session/records/countdowns.h"
#include "session/records/feature_records.h"
#include "session/records/login_parameters.h"
#include "session/records/player.h"
#include "session/records/update_records.h"

namespace yz {

class TcpClient;

struct ConnectionRecord {
  std::shared_ptr<TcpClient> gameClient;
  std::string receiveBuffer;
  // Bytes at the front of receiveBuffer already cut during the running
  // cutting pass; 0 between passes, when the buffer holds only uncut bytes.
  std::size_t receiveOffset = 0;
  std::string pendingAction;
  int32_t replyWait = 0;
  int32_t serverTime = 0;
  std::string serverIp;  // empty means no session
  int32_t serverPort = 0;
  std::string serverId;
  LoginParameters loginParams;
  std::string connectionState;  // "OnLine", "OffLine" or empty
};

struct SessionFlags {
  int32_t reconnecting = 0;
  int32_t practising = 0;
  int32_t campSalaryPending = 0;
  int32_t superGiftPending = 0;
  int32_t dayStonePending = 0;
  int32_t heroMissionsDone = 0;
  int32_t sealSatanJoined = 0;
  int32_t inTimedEvent = 0;
  int32_t busy = 0;
};

struct RunState {
  int32_t lastActionOk = 0;
  int32_t fightResult = 0;
  int32_t nineRegionsRetry = 0;  // 1 asks the nine regions to reopen their panel
  int32_t reconnectWindowStart = 0;
  int32_t reconnectCount = 0;
  int32_t reconnectPauseStart = 0;
  int32_t superGiftId = 0;
  std::vector<SectionMissionEntry> sectionMissions{SectionMissionEntry{}};
  // Empty until the first list reply: an empty list means no hero mission
  // is known, which a zeroed entry would contradict.
  std::vector<HeroMissionEntry> heroMissionList;
  std::vector<MerchantItem> merchantGoods{MerchantItem{}};
  std::vector<FlowerRankEntry> flowerRanking{FlowerRankEntry{}};
  int32_t inMission = 0;
  int32_t warCdKind = 0;
  Json currentMissionTemplate;
  FateHuntState fateHunt;
  MultiplayerState multiplayerState;
  std::vector<WorldBossEntry> worldBossSchedule{WorldBossEntry{}};
  WorldBossState worldBossState;
  CampWarState campWarState;
  HerbSeedState herbSeed;
  FactureReelRecord reelData;
  int32_t zodiacRequiredLevel = 0;
  int32_t diceResult = 0;  // the last roll or re-roll; -1 while none came
  int32_t currentStuntSkill = 0;
  int32_t currentFormationPlan = 0;
  Json liveFormation;
  int32_t eventPhase = 0;
  std::array<int32_t, 3> trainedValues{};
  std::array<int32_t, 3> proposedTrainingValues{};
  Json factionMembers;
};

// One game session. A default-constructed session is a blank one: every
// record list holds one zeroed element until its reply or the login's
// clearing empties it.
struct SessionContext {
  ConnectionRecord connection;
  PlayerRecord player;
  SessionFlags flags;
  std::vector<RoleRecord> roles{RoleRecord{}};
  std::vector<ItemRecord> bagItems{ItemRecord{}};
  std::vector<ItemRecord> warehouseItems{ItemRecord{}};
  std::vector<ItemRecord> equipmentItems{ItemRecord{}};
  std::vector<ResearchEntry> researchEntries{ResearchEntry{}};
  std::vector<ArenaOpponent> arenaOpponents{ArenaOpponent{}};
  std::vector<FarmlandRecord> farmlands{FarmlandRecord{}};
  std::vector<FriendRecord> friends{FriendRecord{}};
  std::vector<QuestRecord> quests{QuestRecord{}};
  std::vector<QuestRecord> receivableQuests{QuestRecord{}};
  std::vector<PartnerRecord> partners{PartnerRecord{}};
  std::vector<FarmRoleRecord> farmRoles{FarmRoleRecord{}};
  PetState petState;
  TowerState towerState;
  NineRegionsState nineRegionsState;
  DailyCounters counters;
  Countdowns countdowns;
  AutoPlaySettings settings;
  RunState runState;
};

struct AppInfoRecord {
  std::string title;
  std::string officialSiteUrl;
  // The update server's endpoints, tried in this order.
  std::array<std::string, 4> serverUrls;
  std::string computerName;
  std::string productId;
  std::string cipherKey;
  std::string softwareVersion;
  std::string dataVersion;
  std::string latestVersion;
  int32_t hotkeyId = 0;
  std::string envelopeAlphabet;
  bool mustUpdate = false;
  int32_t autoShutdown = 0;
  int32_t shutdownTimeIndex = 0;
  int32_t forceShutdown = 0;
};

inline constexpr int kGameTableCount = 16;
inline constexpr std::array<const char*, kGameTableCount> kGameTableNames = {
    "Types",  "Items", "ItemUpgrade", "EquipJob", "Sections", "Missions",  "Monsters",         "Quests",
    "Stunts", "Soul",  "Towns",       "Roles",    "Fates",    "Multiples", "_reelProductData", "PetExp"};

struct GameDatabaseRecord {
  std::string gameDataBaseUrl;
  Json missionTemplateCache;
  std::array<Json, kGameTableCount> tables;  // in the order of kGameTableNames
  Json Table(std::string_view name) const;
};

struct ProtocolTables {
  Json moduleTable;             // "Object"
  Json moduleIdTable;           // "Mod"
  Json statusCodeTable;         // "Int"
  std::string protocolVersion;  // "ver"
  std::array<std::string, 9> wireTypeNames;
};

struct Globals {
  AppInfoRecord appInfo;
  SessionContext session;
  uint64_t sessionGeneration = 0;  // bumped every time the session is replaced
  ProtocolTables protocol;
  GameDatabaseRecord gameDatabase;
  std::string userAgent;
  int32_t autoPlayRunning = 0;
  int32_t pageLoginDone = 0;
  // The generation of the session that the newest login from the page is
  // about to replace, noted when that login begins. That session starts no
  // reconnect from then on. The field is never cleared: once a login has
  // installed its own session, the generation has moved on and matches no
  // longer.
  std::optional<uint64_t> leavingGeneration;
  int32_t firstLayoutPending = 0;
  std::set<std::string> refusedGamePages;       // game pages refused by the host rule, already logged
  std::set<std::string> reportedSettingValues;  // settings values outside their controls' choices, already logged
  std::set<std::string> reportedTravelEntries;  // question-bank entries not of the bank's layout, already logged
  UpdateState update;
  DownloadTask downloadTask;
};

namespace detail {
inline std::unique_ptr<Globals> g_globals;
}

// The program's one set of globals; valid between AllocateGlobals and
// ReleaseGlobals. Code that runs before start-up (tests, tools) still gets a
// blank set.
void AllocateGlobals();
inline Globals& G() {
  if (!detail::g_globals) [[unlikely]]
    AllocateGlobals();
  return *detail::g_globals;
}
inline SessionContext& CurrentSession() { return G().session; }

// The one answer to "may this step still act?" for work done for a session:
// made when the work begins, the watch has ended once a login replaced that
// session or the user chose to end the program. After every wait, a step
// whose watch has ended writes nothing more (no log line, file, request or
// record) and returns; where a wait takes the question as a parameter, it
// is a StepEnded made from the watch.
class SessionWatch {
 public:
  SessionWatch();
  // A watch over the session of an earlier generation.
  explicit SessionWatch(uint64_t generation) : generation_(generation) {}
  bool Ended() const;

 private:
  uint64_t generation_;
};

// A login from the page has begun to replace the current session.
inline bool SessionLeaving() { return G().leavingGeneration == G().sessionGeneration; }

void ReleaseGlobals();
// Installs a new session and bumps the generation counter.
void InstallSession(SessionContext fresh);
// Empties the session's lists roles .. farmRoles.
void ClearSessionLists(SessionContext& session);

}  // namespace yz
