// The execution timer's tick: runs the world-boss pass when its countdown
// is up, and while the boss is open buys revives and rebirths by the user's
// thresholds; then runs the camp war when it is due.

#include <algorithm>

#include "engine/scheduler.h"
#include "features/events/worldboss/world_boss.h"
#include "features/events/worldboss/world_boss_routine.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/connection/activity_guard.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"

namespace yz {
namespace {

constexpr double kHpThresholdUnit = 10000.0;
constexpr int32_t kReviveWindowSeconds = 20;
constexpr int32_t kProbeMargin = 20;
constexpr int32_t kNoReviveAboveLevel = 30;
constexpr int kKillRebirthRounds = 10;
constexpr int32_t kRebirthIngots = 5;

// The timer is stopped while a tick runs, but a tick may still be asked for
// by hand inside one's waits.
bool g_tickRunning = false;

enum class Tick { GoOn, End };

// The thresholds and limits of boss b.
struct BossSettings {
  double reviveHp;
  double rebirthHp;
  int32_t ingotRevive;
  int32_t rebirthInterval;
  int32_t rebirthTime;
};

BossSettings SettingsOf(const AutoPlaySettings& settings, int32_t b) {
  return {settings.worldBossReviveHp[b] * kHpThresholdUnit, settings.worldBossRebirthHp[b] * kHpThresholdUnit,
          settings.worldBossIngotRevive[b], settings.worldBossRebirthInterval[b], settings.worldBossRebirthTime[b]};
}

Tick Rebirths(SessionContext& session, int32_t b, const BossSettings& limits, const SessionWatch& watch) {
  WorldBossState& boss = session.runState.worldBossState;
  const int32_t& countdown = session.countdowns[worldBossCountdown];
  const int32_t& killEstimate = session.countdowns[worldBossKillEstimate];
  if (int64_t{boss.lastKillEstimate} > int64_t{limits.rebirthTime} + kProbeMargin && boss.phase == 1 &&
      boss.revivePending == 0 && countdown < kReviveWindowSeconds && killEstimate <= limits.rebirthTime &&
      boss.probeRevived == 0) {
    boss.probeRevived = 1;
    AppendLog(session, "开始秒CD[探血]");
    RequestWorldBossClearDeathCd(session);
    if (watch.Ended()) return Tick::End;
    if (countdown == 0) RequestWorldBossFightWorldBoss(session, b);
    if (watch.Ended()) return Tick::End;
  }
  if (killEstimate <= limits.rebirthTime && boss.rebirthsLeft > 0 && boss.probeReborn == 0) {
    boss.probeReborn = 1;
    AppendLog(session, "开始浴火[探血]");
    RequestWorldBossSuperReborn(session);
    if (watch.Ended()) return Tick::End;
  }
  if (static_cast<double>(boss.hpEstimate) <= limits.rebirthHp) {
    AppendLog(session, "准备浴火[击杀]");
    for (int round = 0; round < kKillRebirthRounds; ++round) {
      if (boss.phase != 1 || boss.rebirthsLeft <= 0 || session.player.ingot < kRebirthIngots) break;
      AppendLog(session, "开始浴火[击杀]");
      RequestWorldBossSuperReborn(session);
      if (watch.Ended()) return Tick::End;
      WaitPumping(std::max(0, limits.rebirthInterval));
      if (watch.Ended()) return Tick::End;
    }
  }
  return Tick::GoOn;
}

// The world boss's part of a tick.
Tick DriveWorldBoss(SessionContext& session, const SessionWatch& watch) {
  WorldBossState& boss = session.runState.worldBossState;
  const int32_t& countdown = session.countdowns[worldBossCountdown];
  if (countdown == 0) {
    RunWorldBoss(session);
    return watch.Ended() ? Tick::End : Tick::GoOn;
  }
  const int32_t b = boss.bossIndex;
  if (boss.phase != 1 || !FindWorldBoss(b)) return Tick::GoOn;
  const BossSettings limits = SettingsOf(session.settings, b);
  const int32_t& killEstimate = session.countdowns[worldBossKillEstimate];
  const double hp = static_cast<double>(boss.hpEstimate);

  if (session.player.positionX < world_boss::kAwayFromReadySpotX && countdown > kReviveWindowSeconds &&
      killEstimate <= limits.rebirthTime && hp <= limits.rebirthHp &&
      world_boss::MoveToReadySpot(session, watch) == world_boss::Moved::Ended) {
    return Tick::End;
  }

  if ((boss.paidRevives < limits.ingotRevive || limits.ingotRevive == -1) &&
      static_cast<double>(boss.hpEstimate) < limits.reviveHp && countdown >= 1 && countdown <= kReviveWindowSeconds &&
      boss.revivePending == 0) {
    // Close to the end a high-level player's fight is worth more after the
    // cooldown or a rebirth than after a bought revive.
    if (!(session.player.level > kNoReviveAboveLevel && boss.nearDeath == 1)) {
      RequestWorldBossClearDeathCd(session);
      if (watch.Ended()) return Tick::End;
    }
    if (countdown == 0) {
      RequestWorldBossFightWorldBoss(session, b);
      return Tick::End;
    }
  }

  if ((boss.nearDeath == 1 && limits.rebirthTime > 0) || limits.rebirthTime == -1) {
    return Rebirths(session, b, limits, watch);
  }
  return Tick::GoOn;
}

void RunTick() {
  SessionContext& session = CurrentSession();
  if (!G().autoPlayRunning || session.player.playerId <= 0) return;
  if (session.connection.connectionState == "OffLine") return;
  const SessionWatch watch;
  if (world_boss::AnyBossEnabled(session.settings) && DriveWorldBoss(session, watch) == Tick::End) return;
  if (!session.settings.autoCampWar || session.countdowns[campWarCooldown] != 0) return;
  // The camp war is a feature of its own, reached by its routine's name
  // through the scheduler, which starts no routine once the user quit.
  RunRoutine("RunCampWar");
}

}  // namespace

void OnExecutionTimerTick() {
  if (g_tickRunning) return;
  const ActivityGuard running(g_tickRunning);
  const MainTimerPause pause("ExecutionTimer", &Timing::executionMs);
  RunTick();
}

}  // namespace yz
