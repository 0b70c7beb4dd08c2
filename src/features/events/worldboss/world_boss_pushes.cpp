// What the server pushes during a world-boss fight: the boss opens, is hurt,
// moves or falls to low health, the player dies or revives, the inspire
// buff changes; and the inspire result.

#include <string>

#include "features/events/worldboss/world_boss.h"
#include "features/events/worldboss/world_boss_health.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// The pause before the early preparation pass, spent pumping so pending replies and pushes are
// handled first.
constexpr int kBeforeOpenWaitMs = 1000;
constexpr int32_t kBeforeOpenCountdown = 170;  // the next pass comes when the boss is open
// The rebirths a fight grants, set when the boss opens and only for players at kRebirthVipLevel or
// above.
constexpr int32_t kRebirthsPerFight = 5;
constexpr int32_t kRebirthVipLevel = 3;
constexpr int32_t kFullBuff = 100;
constexpr int32_t kSkillPointsAfterLimit = 50;

// clang-format off
constexpr StatusText kInspireTexts[] = {
    {"WorldBoss.ACTION_SUCCESS", "[BOSS]鼓舞成功"},
    {"WorldBoss.ACTION_FAILED", "[BOSS]鼓舞失败"},
    {"WorldBoss.NOT_ENOUGH_INGOT", "[BOSS]元宝不足,鼓舞失败"},
    {"WorldBoss.NOT_ENOUGH_SKILL", "[BOSS]阅历不足,鼓舞失败"},
    {"WorldBoss.COMBAT_LIMIT", "[BOSS]达到上限,鼓舞失败"},
};
// clang-format on

void OpenNow(SessionContext& session, const std::string& name) {
  WorldBossState& boss = session.runState.worldBossState;
  // The boss counts as open whatever phase the push gave. The per-fight counters are reset, and
  // the countdown is set to 0 so the pass run at the end fights at once.
  boss.phase = 1;
  AppendLog(session, "[BOSS]BOSS[" + name + "]挑战开始");
  boss.rateStartTime = session.connection.serverTime;
  session.flags.inTimedEvent = 1;
  boss.paidRevives = 0;
  session.countdowns[worldBossCountdown] = 0;
  boss.formationChecked = 0;
  boss.probeReborn = 0;
  session.runState.eventPhase = 1;
  // Below VIP level 3, rebirthsLeft keeps whatever value it held before.
  if (session.player.vipLevel >= kRebirthVipLevel) boss.rebirthsLeft = kRebirthsPerFight;
  RunWorldBoss(session);
}

// The boss opens soon: prepare now (map, formation, inspiring), fight on the
// pass 170 seconds later.
void OpenSoon(SessionContext& session, const std::string& name) {
  // The watch lets the waits and the pass below end this handler early once the session has ended.
  const SessionWatch watch;
  AppendLog(session, "[BOSS]BOSS[" + name + "]挑战即将开始");
  session.flags.inTimedEvent = 1;
  session.runState.worldBossState.rateStartTime = session.connection.serverTime;
  WaitPumping(kBeforeOpenWaitMs);
  if (watch.Ended()) return;
  // The countdown is 0 while this pass runs, so the pass prepares at once. It is set to 170 only
  // after the pass returns.
  session.countdowns[worldBossCountdown] = 0;
  session.runState.worldBossState.formationChecked = 0;
  RunWorldBoss(session);
  if (watch.Ended()) return;
  session.countdowns[worldBossCountdown] = kBeforeOpenCountdown;
  // The per-fight counters are reset after the preparation pass, so nothing that pass bought
  // counts against the fight.
  session.runState.worldBossState.paidRevives = 0;
  session.runState.worldBossState.probeReborn = 0;
  session.runState.eventPhase = 1;
}

}  // namespace

void OnWorldBossHurtWorldBoss(SessionContext& session, const Json& body) {
  // Position 0 is the boss index and position 1 the health.
  if (body.Size() < 1 || !PositionsReadAsNumbers(body, {0, 1})) return;
  WorldBossState& boss = session.runState.worldBossState;
  boss.bossIndex = body.At(0).AsInt32();
  boss.phase = 1;
  const int32_t now = session.connection.serverTime;
  if (ReplyNumberIs(body.At(1), 1)) {
    // The server hides the health: go on from the last rate.
    boss.hpEstimate = world_boss::ExtrapolatedHp(boss.fullHp, boss.damageRate, now, boss.rateStartTime);
    // The estimate never rises above the last health the server showed and never goes negative.
    // For example, full 1,000,000 at 1,000 per second over 600 seconds gives 400,000; a last shown
    // 350,000 makes it 350,000.
    if (boss.hpEstimate > boss.serverHp || boss.hpEstimate < 0) boss.hpEstimate = boss.serverHp;
    return;
  }
  boss.serverHp = body.At(1).AsInt64();
  boss.hpEstimate = boss.serverHp;
  // A shown health restarts the rate from the full health. For example, full 1,000,000, now
  // 700,000, 300 seconds after rateStartTime gives 1,000 per second.
  boss.damageRate = world_boss::DamageRate(boss.fullHp, boss.hpEstimate, now, boss.rateStartTime);
}

void OnWorldBossOpenWorldBoss(SessionContext& session, const Json& body) {
  if (body.Size() < 3 || !PositionsReadAsNumbers(body, {0, 2})) return;
  WorldBossState& boss = session.runState.worldBossState;
  boss.bossIndex = body.At(0).AsInt32();
  boss.phase = body.At(2).AsInt32();
  const std::string name = GetWorldBossName(boss.bossIndex);
  // Phase 0 means the boss opens soon. Any other phase opens it now, and OpenNow then sets the
  // phase to 1.
  if (ReplyNumberIs(body.At(2), 0)) {
    OpenSoon(session, name);
  } else {
    OpenNow(session, name);
  }
}

void OnWorldBossPlayerDeathCd(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !PositionsReadAsNumbers(body, {1, 2})) return;
  // Pushes for other players' death cooldowns are ignored. Only this player's id moves the
  // countdown the timer revives by.
  if (!ReplyNumberIs(body.At(1), session.player.playerId)) return;
  const int32_t seconds = body.At(2).AsInt32();
  session.countdowns[worldBossCountdown] = seconds;
  // A countdown of 0 means the player is already revived.
  AppendLog(session, seconds != 0 ? "[BOSS]" + std::to_string(seconds) + "秒后复活" : "[BOSS]成功复活,准备打BOSS");
}

void OnWorldBossPlayerWorldBossBuff(SessionContext& session, const Json& body) {
  if (body.Size() < 3 || !ReadsAsNumber(body.At(1))) return;
  // The buff level is at position 1, although three values are required.
  session.runState.worldBossState.buffLevel = body.At(1).AsInt32();
}

void OnWorldBossResetDeathCd(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  session.countdowns[worldBossCountdown] = body.At(0).AsInt32();
}

void OnWorldBossStrengthenCombat(SessionContext& session, const Json& body) {
  // Any answer counts: only an inspire without one makes the routine
  // re-enter the map.
  session.runState.lastActionOk = 1;
  if (body.Size() < 1) return;
  // The inspire status stands at position 2.
  const Json status = body.At(2);
  if (!ReadsAsNumber(status)) return;
  const std::optional<std::string_view> text = TextForStatus(kInspireTexts, status);
  // A status outside the table logs the generic failure with its number.
  AppendLog(session, text ? std::string(*text) : "[BOSS]鼓舞失败" + StatusNumberText(status));
  if (StatusIs(status, "WorldBoss.NOT_ENOUGH_SKILL")) {
    // With too few skill points the buff is marked full (100).
    session.runState.worldBossState.buffLevel = kFullBuff;
  } else if (StatusIs(status, "WorldBoss.COMBAT_LIMIT")) {
    // At the inspire limit the skill points are set to 50.
    session.player.skillPoints = kSkillPointsAfterLimit;
  }
}

void OnWorldBossUpdateWorldBossPosition(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !PositionsReadAsNumbers(body, {0, 1})) return;
  session.runState.worldBossState.bossX = body.At(0).AsInt32();
  session.runState.worldBossState.bossY = body.At(1).AsInt32();
}

void OnWorldBossWorldBossLowHealth(SessionContext& session, const Json& body) {
  if (body.Size() < 2 || !ReadsAsNumber(body.At(0))) return;
  AppendLog(session, "[BOSS]BOSS重伤了");
  session.runState.worldBossState.bossIndex = body.At(0).AsInt32();
  // Low health runs a pass at once instead of waiting for the execution timer.
  RunWorldBoss(session);
}

}  // namespace yz
