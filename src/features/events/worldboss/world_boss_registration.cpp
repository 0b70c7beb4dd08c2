/*
 * Connects the world boss to the session. Mod_WorldBoss_Base replies are routed by action name to
 * their handlers through a table. The pass is registered under the routine name "RunWorldBoss",
 * and the execution timer is hooked to the tick handler. The schedule request is queued to run
 * after login, so the first countdown comes from the server's list.
 */
#include <optional>

#include "features/events/worldboss/world_boss.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

// clang-format off
constexpr ActionRow kWorldBossActions[] = {
    {"clear_death_cd", OnWorldBossClearDeathCd},
    {"close_world_boss", OnWorldBossCloseWorldBoss},
    {"fight_world_boss", OnWorldBossFightWorldBoss},
    {"defeat_world_boss", OnWorldBossDefeatWorldBoss},
    {"get_defeat_record_list", OnWorldBossGetDefeatRecordList},
    {"get_world_boss_data", OnWorldBossGetWorldBossData},
    {"get_world_boss_list", OnWorldBossGetWorldBossList},
    {"hurt_world_boss", OnWorldBossHurtWorldBoss},
    {"open_world_boss", OnWorldBossOpenWorldBoss},
    {"player_death_cd", OnWorldBossPlayerDeathCd},
    {"player_world_boss_buff", OnWorldBossPlayerWorldBossBuff},
    {"reset_death_cd", OnWorldBossResetDeathCd},
    {"strengthen_combat", OnWorldBossStrengthenCombat},
    {"update_world_boss_position", OnWorldBossUpdateWorldBossPosition},
    {"world_boss_low_health", OnWorldBossWorldBossLowHealth},
};
// clang-format on

}  // namespace

void DispatchWorldBossReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kWorldBossActions, session, actionName, body);
}

void RegisterWorldBoss() {
  // From here on, every reply of this module reaches its handler through the action table above.
  RegisterReplyDispatcher("Mod_WorldBoss_Base", DispatchWorldBossReply);
  RegisterRoutine("RunWorldBoss", RunWorldBoss);
  SetTimerHook(TimerHook::Execution, OnExecutionTimerTick);
  RegisterPostLoginRequest("RequestWorldBossGetWorldBossList",
                           [](SessionContext& session, std::optional<int32_t> listKind) {
                             // With no list kind given, kind 0 is asked for.
                             RequestWorldBossGetWorldBossList(session, listKind.value_or(0));
                           });
}

}  // namespace yz
