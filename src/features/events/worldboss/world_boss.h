#pragma once
// The world boss: three bosses, each in a map of its own, open at scheduled
// times of the day. The routine enters the boss map, puts up the boss's
// formation, inspires and fights whenever the death cooldown allows; the
// execution timer drives the fight between passes, buying revives and
// rebirths by the user's per-boss thresholds.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The boss table: name, boss map (town id) and formation plan of boss 1..3.
struct WorldBossInfo {
  const char* name;
  int32_t town;
  int32_t formationPlan;
};
// nullptr outside 1..3.
const WorldBossInfo* FindWorldBoss(int32_t index);
// The boss's name; "--" outside 1..3.
std::string GetWorldBossName(int32_t index);

// Request builders of Mod_WorldBoss_Base; each waits for its reply and
// returns 1 once sent, 0 when nothing went out.
int RequestWorldBossGetWorldBossList(SessionContext& session, std::optional<int32_t> listKind = std::nullopt);
int RequestWorldBossGetWorldBossData(SessionContext& session);
// kind 0 inspires with skill points, 1 with ingots.
int RequestWorldBossStrengthenCombat(SessionContext& session, std::optional<int32_t> kind = std::nullopt);
int RequestWorldBossFightWorldBoss(SessionContext& session, int32_t bossIndex);
// Marks a revive as pending before it sends.
int RequestWorldBossClearDeathCd(SessionContext& session);
// Answered with a fight result.
int RequestWorldBossSuperReborn(SessionContext& session);

// Reply dispatcher of Mod_WorldBoss_Base and its handlers.
void DispatchWorldBossReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnWorldBossClearDeathCd(SessionContext& session, const Json& body);
void OnWorldBossCloseWorldBoss(SessionContext& session, const Json& body);
void OnWorldBossFightWorldBoss(SessionContext& session, const Json& body);
void OnWorldBossDefeatWorldBoss(SessionContext& session, const Json& body);
void OnWorldBossGetDefeatRecordList(SessionContext& session, const Json& body);
void OnWorldBossGetWorldBossData(SessionContext& session, const Json& body);
void OnWorldBossGetWorldBossList(SessionContext& session, const Json& body);
void OnWorldBossHurtWorldBoss(SessionContext& session, const Json& body);
void OnWorldBossOpenWorldBoss(SessionContext& session, const Json& body);
void OnWorldBossPlayerDeathCd(SessionContext& session, const Json& body);
void OnWorldBossPlayerWorldBossBuff(SessionContext& session, const Json& body);
void OnWorldBossResetDeathCd(SessionContext& session, const Json& body);
void OnWorldBossStrengthenCombat(SessionContext& session, const Json& body);
void OnWorldBossUpdateWorldBossPosition(SessionContext& session, const Json& body);
void OnWorldBossWorldBossLowHealth(SessionContext& session, const Json& body);

// One pass of the routine.
void RunWorldBoss(SessionContext& session);
// The execution timer's handler: stops the timer on entry and re-arms it at
// every exit, so two ticks never overlap.
void OnExecutionTimerTick();

// Registers the dispatcher, the routine, the execution timer's handler and
// the post-login schedule request.
void RegisterWorldBoss();

}  // namespace yz
