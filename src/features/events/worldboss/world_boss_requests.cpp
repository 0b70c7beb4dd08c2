/*
 * Gives one-based lookup of the three world bosses and sends each world-boss request as a row of a
 * shared table through SendRequestRow. Each Request function picks its row by a WorldBossRequest
 * value, and the numeric ones add a single number argument. Clearing the death cooldown also marks
 * a revive as pending in the session's world-boss state before the request goes out.
 */
#include <array>

#include "features/events/worldboss/world_boss.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"

namespace yz {
namespace {

// clang-format off
constexpr std::array<WorldBossInfo, 3> kBosses = {{
    {"擎天木", 10, 6},
    {"赤炎兽", 11, 5},
    {"刀疤兔", 12, 7},
}};
// clang-format on

enum class WorldBossRequest {
  // SendRequestRow is given these values to pick a row of kWorldBossRequests, so a new request
  // needs its row at the same position in that table.
  GetWorldBossList,
  GetWorldBossData,
  StrengthenCombat,
  FightWorldBoss,
  ClearDeathCd,
  SuperReborn
};
// In the order of WorldBossRequest.
constexpr RequestRow kWorldBossRequests[] = {
    {"Mod_WorldBoss_Base", "get_world_boss_list", 3},
    {"Mod_WorldBoss_Base", "get_world_boss_data", 3},
    {"Mod_WorldBoss_Base", "strengthen_combat", 3},
    {"Mod_WorldBoss_Base", "fight_world_boss", 3},
    {"Mod_WorldBoss_Base", "clear_death_cd", 3},
    // The server answers a rebirth with a fight result.
    {"Mod_WorldBoss_Base", "super_reborn", 2, "fight_world_boss"},
};

}  // namespace

// The index is one-based: 1 gives kBosses[0] and 3 gives kBosses[2], while 0, negative values and
// 4 or more give nullptr.
const WorldBossInfo* FindWorldBoss(int32_t index) {
  if (index < 1 || index > static_cast<int32_t>(kBosses.size())) return nullptr;
  return &kBosses[static_cast<std::size_t>(index - 1)];
}

// Any index that FindWorldBoss rejects is shown as "--", so callers can log an unknown boss
// without checking it first.
std::string GetWorldBossName(int32_t index) {
  const WorldBossInfo* boss = FindWorldBoss(index);
  return boss ? boss->name : "--";
}

// An empty listKind is sent as 0.
int RequestWorldBossGetWorldBossList(SessionContext& session, std::optional<int32_t> listKind) {
  return SendRequestRow(session, kWorldBossRequests, WorldBossRequest::GetWorldBossList,
                        ArgumentText().Number(listKind.value_or(0)));
}

int RequestWorldBossGetWorldBossData(SessionContext& session) {
  return SendRequestRow(session, kWorldBossRequests, WorldBossRequest::GetWorldBossData);
}

// An empty kind is sent as 0; the routine sends 0 or 1.
int RequestWorldBossStrengthenCombat(SessionContext& session, std::optional<int32_t> kind) {
  return SendRequestRow(session, kWorldBossRequests, WorldBossRequest::StrengthenCombat,
                        ArgumentText().Number(kind.value_or(0)));
}

int RequestWorldBossFightWorldBoss(SessionContext& session, int32_t bossIndex) {
  return SendRequestRow(session, kWorldBossRequests, WorldBossRequest::FightWorldBoss,
                        ArgumentText().Number(bossIndex));
}

// The flag is set before sending, so it is already set while the request waits for its reply.
int RequestWorldBossClearDeathCd(SessionContext& session) {
  session.runState.worldBossState.revivePending = 1;
  return SendRequestRow(session, kWorldBossRequests, WorldBossRequest::ClearDeathCd);
}

int RequestWorldBossSuperReborn(SessionContext& session) {
  return SendRequestRow(session, kWorldBossRequests, WorldBossRequest::SuperReborn);
}

}  // namespace yz
