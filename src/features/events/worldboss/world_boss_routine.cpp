// One pass of the world boss: schedule check, map entry, formation, boss
// data, leaving when the boss is over, inspiring, and one fight.

#include "features/events/worldboss/world_boss_routine.h"

#include <string>

#include "engine/formation.h"
#include "features/events/worldboss/world_boss.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/requests.h"

namespace yz {
namespace {

// Each countdown is written into session.countdowns[worldBossCountdown], and RunWorldBoss starts a
// pass only while that slot reads 0, so these values decide how long before the next pass.
constexpr int32_t kPassCountdown = 10;
constexpr int32_t kBadScheduleCountdown = 5;
constexpr int32_t kDisabledCountdown = 1800;
constexpr int32_t kPreparingCountdown = 30;
constexpr int32_t kAfterInspireCountdown = 10;
constexpr int32_t kBeforeFightCountdown = 40;
// Pauses in milliseconds, passed to WaitPumping.
constexpr int kAfterEntryWaitMs = 1000;
constexpr int kInspireStepMs = 500;
// Compared in BossGone with serverTime minus rateStartTime.
constexpr int32_t kLeaveAfterSeconds = 300;
// Inspire stops as soon as buffLevel reaches this value.
constexpr int32_t kFullBuff = 100;

// One kind of inspiring sends at most `rounds` requests of `kind`, and only while the chosen
// player field stays above `above`. For example, kInsightInspire makes up to 31 requests while
// skillPoints is over 50, and with skillPoints at 50 it sends none.
struct InspireLoop {
  int rounds;
  int32_t kind;  // 0 skill points, 1 ingots
  int32_t PlayerRecord::*resource;
  int32_t above;  // the resource must stay above this
  const char* logText;
};
constexpr InspireLoop kInsightInspire = {31, 0, &PlayerRecord::skillPoints, 50, "[Boss]阅历鼓舞"};
constexpr InspireLoop kIngotInspire = {11, 1, &PlayerRecord::ingot, 5, "[Boss]元宝鼓舞"};

enum class Step { GoOn, Stop };

// Callers zero lastActionOk before a request, so a non-zero value afterwards is read as that
// request having been answered.
bool Answered(const SessionContext& session) { return session.runState.lastActionOk != 0; }

// Leaves for the player's town and enters the boss map again; Stop when the
// second entry found no answer.
Step ReenterBossMap(SessionContext& session, const WorldBossInfo& info, const SessionWatch& watch) {
  // The first entry is not judged; only the answer to the boss-town entry below decides the step.
  RequestTownEnterTown(session, session.player.townId);
  if (watch.Ended()) return Step::Stop;
  session.runState.lastActionOk = 0;
  RequestTownEnterTown(session, info.town);
  if (watch.Ended()) return Step::Stop;
  if (Answered(session)) return Step::GoOn;
  AppendLog(session, "[Boss]地图重进失败");
  return Step::Stop;
}

// A failed entry still returns GoOn with inBossMap left at 0, so the rest of the pass runs and a
// later pass tries to enter again.
Step EnterBossMap(SessionContext& session, const WorldBossInfo& info, const SessionWatch& watch) {
  WorldBossState& boss = session.runState.worldBossState;
  AppendLog(session, "[Boss]进入BOSS地图");
  session.runState.lastActionOk = 0;
  RequestTownEnterTown(session, info.town);
  if (watch.Ended()) return Step::Stop;
  if (Answered(session)) {
    boss.inBossMap = 1;
    AppendLog(session, "[Boss]进入地图成功");
    // The boss town is recorded as the player's town, so a later ReturnToTown sees a boss map and
    // goes to kHomeTown.
    session.player.townId = info.town;
    WaitPumping(kAfterEntryWaitMs);
  } else {
    AppendLog(session, "[Boss]进入地图失败");
    RequestTownEnterTown(session, session.player.townId);
    if (watch.Ended()) return Step::Stop;
    RequestWorldBossGetWorldBossList(session, 1);
    if (watch.Ended()) return Step::Stop;
    RequestWorldBossGetWorldBossList(session, 0);
  }
  if (watch.Ended()) return Step::Stop;
  boss.paidRevives = 0;
  // Only players whose vipLevel is above 2 get rebirthsLeft reset to 5; for the others it is left
  // as it was.
  if (session.player.vipLevel > 2) boss.rebirthsLeft = 5;
  if (session.player.positionX < world_boss::kAwayFromReadySpotX) {
    AppendLog(session, "[Boss]移动到准备位置");
    if (world_boss::MoveToReadySpot(session, watch) == world_boss::Moved::Ended) return Step::Stop;
    WaitPumping(kAfterEntryWaitMs);
    if (watch.Ended()) return Step::Stop;
  }
  return Step::GoOn;
}

// Stop when the pass must end: a failed re-entry or a new login.
Step Inspire(SessionContext& session, const InspireLoop& loop, const WorldBossInfo& info, const SessionWatch& watch) {
  // The countdown is held non-zero during the waits, so a pass started inside them returns at
  // once.
  session.countdowns[worldBossCountdown] = kPreparingCountdown;
  for (int round = 0; round < loop.rounds; ++round) {
    // Both limits are read again on every round, because the replies that arrive during the waits
    // may have changed buffLevel or the resource.
    if (session.runState.worldBossState.buffLevel >= kFullBuff || session.player.*loop.resource <= loop.above) break;
    AppendLog(session, loop.logText);
    session.runState.lastActionOk = 0;
    RequestWorldBossStrengthenCombat(session, loop.kind);
    if (watch.Ended()) return Step::Stop;
    // An unanswered inspire re-enters the map, and the loop then goes on to its next round.
    if (!Answered(session)) {
      AppendLog(session, "[Boss]鼓舞异常，退出地图重进");
      if (ReenterBossMap(session, info, watch) == Step::Stop) return Step::Stop;
    }
    WaitPumping(kInspireStepMs);
    if (watch.Ended()) return Step::Stop;
  }
  session.countdowns[worldBossCountdown] = kAfterInspireCountdown;
  return Step::GoOn;
}

// Asks the boss data, re-entering the map once when it finds no answer.
// nullopt when the pass must end; otherwise whether the last ask was answered.
std::optional<bool> ReadBossData(SessionContext& session, const WorldBossInfo& info, const SessionWatch& watch) {
  session.runState.lastActionOk = 0;
  RequestWorldBossGetWorldBossData(session);
  if (watch.Ended()) return std::nullopt;
  if (Answered(session)) return true;
  AppendLog(session, "[Boss]查看BOSS信息失败，重进BOSS地图");
  if (ReenterBossMap(session, info, watch) == Step::Stop) return std::nullopt;
  // This is the only retry; false lets the pass go on without fresh boss data.
  session.runState.lastActionOk = 0;
  RequestWorldBossGetWorldBossData(session);
  if (watch.Ended()) return std::nullopt;
  if (Answered(session)) return true;
  AppendLog(session, "[Boss]查看BOSS信息再次失败");
  return false;
}

// The boss counts as gone only when it is dead or its phase is 2 or 3, and more than
// kLeaveAfterSeconds have passed since rateStartTime. For example, with rateStartTime at 1000 the
// player leaves at serverTime 1301 but stays at 1300, and a rateStartTime of 0 never counts as
// gone.
bool BossGone(const SessionContext& session) {
  const WorldBossState& boss = session.runState.worldBossState;
  // serverTime is widened to int64_t so that the subtraction is done in 64 bits.
  return (boss.serverHp == 0 || boss.phase == 2 || boss.phase == 3) && boss.rateStartTime > 0 &&
         int64_t{session.connection.serverTime} - boss.rateStartTime > kLeaveAfterSeconds;
}

// The flags are cleared before leaving, so the next pass enters the map afresh. Boss 3 asks for
// list kind 0 and the other bosses ask for kind 1.
void LeaveBossMap(SessionContext& session, int32_t bossIndex, const SessionWatch& watch) {
  WorldBossState& boss = session.runState.worldBossState;
  session.flags.inTimedEvent = 0;
  boss.inBossMap = 0;
  AppendLog(session, "[Boss]BOSS HP:" + std::to_string(boss.serverHp) + ";退出BOSS地图");
  world_boss::ReturnToTown(session);
  if (watch.Ended()) return;
  RequestWorldBossGetWorldBossList(session, bossIndex == 3 ? 0 : 1);
}

}  // namespace

namespace world_boss {

bool AnyBossEnabled(const AutoPlaySettings& settings) {
  for (const bool enabled : settings.worldBossEnabled) {
    if (enabled) return true;
  }
  return false;
}

// For example, town 11 leads to kHomeTown (1), while town 5 stays 5.
void ReturnToTown(SessionContext& session) {
  const int32_t town = session.player.townId;
  RequestTownEnterTown(session, (town >= kFirstBossTown && town <= kLastBossTown) ? kHomeTown : town);
}

// y is drawn once, so both moves aim at the same spot; the second is a zero-length move at the
// spot itself.
Moved MoveToReadySpot(SessionContext& session, const SessionWatch& watch) {
  const int32_t y = CurrentRandom().Between(kReadySpotLowY, kReadySpotHighY);
  RequestTownMoveTo(session, session.player.positionX, session.player.positionY, kReadySpotX, y);
  if (watch.Ended()) return Moved::Ended;
  RequestTownMoveTo(session, kReadySpotX, y, kReadySpotX, y);
  return watch.Ended() ? Moved::Ended : Moved::Done;
}

}  // namespace world_boss

// A pass starts only when some boss is enabled, the phase is 0 or 1, and the countdown has reached
// 0.
void RunWorldBoss(SessionContext& session) {
  WorldBossState& boss = session.runState.worldBossState;
  int32_t& countdown = session.countdowns[worldBossCountdown];
  if (!world_boss::AnyBossEnabled(session.settings) || (boss.phase != 0 && boss.phase != 1) || countdown != 0) return;
  const SessionWatch watch;
  // Set before the first wait: a pass called inside this one's waits then
  // finds the countdown running and returns.
  countdown = kPassCountdown;
  // b is fixed at the start of the pass and indexes the settings arrays and the fight, while
  // `current` below is read again after entry.
  const int32_t b = boss.bossIndex;
  const WorldBossInfo* info = FindWorldBoss(b);
  // An unknown boss index or an endTime already past counts as a bad schedule. Both list kinds are
  // asked for, and a short countdown is set.
  if (!info || boss.endTime < session.connection.serverTime) {
    AppendLog(session, "[Boss]Boss信息异常");
    RequestWorldBossGetWorldBossList(session, 1);
    if (watch.Ended()) return;
    RequestWorldBossGetWorldBossList(session, 0);
    if (watch.Ended()) return;
    countdown = kBadScheduleCountdown;
    return;
  }
  if (!session.settings.worldBossEnabled[b]) {
    AppendLog(session, "[Boss]" + GetWorldBossName(b) + "Boss挂机未开启");
    countdown = kDisabledCountdown;
    return;
  }
  AppendLog(session, "[Boss]test");
  if (boss.inBossMap == 0 && EnterBossMap(session, *info, watch) == Step::Stop) return;
  // The boss as the replies and pushes of the entry's waits left it.
  const WorldBossInfo* current = FindWorldBoss(boss.bossIndex);
  // Because formationChecked is set to 1 here, the formation is switched only on the first pass
  // that finds the player in the map.
  if (boss.inBossMap == 1 && boss.formationChecked == 0 && current) {
    boss.formationChecked = 1;
    countdown = kPreparingCountdown;
    AppendLog(session, "[Boss]检查是否需要换阵");
    SwitchFormation(session, current->formationPlan);
    if (watch.Ended()) return;
    AppendLog(session, "[Boss]检查换阵结束");
  }
  // Set before the boss data is read; LeaveBossMap clears it.
  session.flags.inTimedEvent = 1;
  const std::optional<bool> dataRead = ReadBossData(session, *info, watch);
  if (!dataRead) return;
  // When the data read was not answered, BossGone is skipped, so stale data never makes the player
  // leave.
  if (*dataRead && BossGone(session)) {
    LeaveBossMap(session, b, watch);
    return;
  }
  if (session.settings.worldBossInsightInspire[b] && Inspire(session, kInsightInspire, *info, watch) == Step::Stop) {
    return;
  }
  if (session.settings.worldBossIngotInspire[b] && Inspire(session, kIngotInspire, *info, watch) == Step::Stop) {
    return;
  }
  AppendLog(session, "[Boss]state=" + std::to_string(boss.phase));
  // A phase-0 pass stops after inspiring; only phase 1 goes on to fight.
  if (boss.phase != 1) return;
  countdown = kBeforeFightCountdown;
  const PlayerRecord& player = session.player;
  // The player walks onto the boss's coordinates with the same two-move pattern as
  // MoveToReadySpot.
  if (player.positionX != boss.bossX || player.positionY != boss.bossY) {
    const int32_t x = boss.bossX;
    const int32_t y = boss.bossY;
    RequestTownMoveTo(session, player.positionX, player.positionY, x, y);
    if (watch.Ended()) return;
    RequestTownMoveTo(session, x, y, x, y);
    if (watch.Ended()) return;
  }
  AppendLog(session, "[Boss]挑战BOSS");
  session.runState.lastActionOk = 0;
  RequestWorldBossFightWorldBoss(session, b);
  // Only an unanswered fight leads to entering the boss town again.
  if (watch.Ended() || Answered(session)) return;
  RequestTownEnterTown(session, info->town);
}

}  // namespace yz
