// The schedule, the boss data, the fight result, the kill and close notices
// and the revive result.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/formation.h"
#include "features/events/worldboss/world_boss.h"
#include "features/events/worldboss/world_boss_health.h"
#include "features/events/worldboss/world_boss_routine.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/requests.h"
#include "session/status_codes.h"
#include "session/text_helpers.h"

namespace yz {
namespace {

constexpr int64_t kChinaOffsetSeconds = 28800;  // the server's days begin at midnight UTC+8
constexpr int64_t kDaySeconds = 86400;
constexpr int32_t kAbsoluteTimesBoss = 3;   // lists its times as seconds since 1970
constexpr int32_t kRateDelaySeconds = 180;  // the rate is measured from this long after the start
// After a won fight the next fight waits 40 seconds.
constexpr int32_t kFightWonCountdown = 40;
// A refused fight is retried after 5 seconds.
constexpr int32_t kFightRefusedCountdown = 5;
// Once the data shows the boss over (phase 3), the countdown is 600 seconds.
constexpr int32_t kBossOverCountdown = 600;
// A bought revive shortens the countdown to at most 20 seconds.
constexpr int32_t kReviveCountdownCap = 20;
// A kill estimate above this, including kNoKillEstimate when there is no rate, moves the rate's
// start back to 180 seconds after the boss started.
constexpr int32_t kLongKillEstimate = 1800;
// Seconds added to the user's rebirth time of the boss when deciding the boss is near death.
constexpr int32_t kNearDeathMargin = 42;
// The reward kind whose value is the damage this fight did to the boss.
constexpr int32_t kDamageKind = 10;

// clang-format off
constexpr NumberColumn<WorldBossEntry> kEntryColumns[] = {
    {0, &WorldBossEntry::bossId}, {1, &WorldBossEntry::value1}, {2, &WorldBossEntry::value2},
    {3, &WorldBossEntry::phase},  {4, &WorldBossEntry::value4}, {5, &WorldBossEntry::startTime},
    {6, &WorldBossEntry::endTime},
};

// MISSION_OVER is a known status with an empty text, so it logs nothing and skips the "战斗异常" line.
constexpr StatusText kFightTexts[] = {
    {"WorldBoss.ACTION_FAILED", "[BOSS]战斗失败，限制时间还未结束"},
    {"WorldBoss.NOT_BEGIN", "[BOSS]BOSS还未开始"},
    {"WorldBoss.MISSION_OVER", ""},
    {"WorldBoss.WORLD_BOSS_DEAD", "[BOSS]BOSS已经结束"},
    {"WorldBoss.DEATH_STATUS", "[BOSS]BOSS冷却时间未结束"},
    {"WorldBoss.NOT_ENOUGH_INGOT", "[BOSS]浴火重生失败,元宝不足"},
    {"WorldBoss.MAX_TIMES", "[BOSS]浴火重生失败，次数用完"},
};

constexpr StatusText kReviveTexts[] = {
    {"WorldBoss.ACTION_SUCCESS", "[BOSS]复活成功"},
    {"WorldBoss.NOT_ENOUGH_INGOT", "[BOSS]复活失败，元宝不足"},
};
// clang-format on

int32_t SaturatedInt32(int64_t value) {
  // Clamps to the int32 range, so start and end times near the limits saturate instead of
  // wrapping.
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Seconds since 1970 of midnight (UTC+8) of the server's day, as UTC.
int64_t ServerDayStart(int32_t serverTime) {
  // Shifts to UTC+8, takes the whole days since 1970, and shifts back. For example, serverTime
  // 57,600 becomes local 86,400, which is day 1, so the result is 86,400 − 28,800 = 57,600.
  const DateTimeValue local = UnixMillisecondsToDateTime((int64_t{serverTime} + kChinaOffsetSeconds) * 1000);
  const int64_t day = static_cast<int64_t>(std::floor(local)) - static_cast<int64_t>(kUnixEpochDateTime);
  return day * kDaySeconds - kChinaOffsetSeconds;
}

// An entry with the same bossId is replaced. Within one reply the last duplicate wins.
void MergeEntry(std::vector<WorldBossEntry>& schedule, const WorldBossEntry& entry) {
  for (WorldBossEntry& listed : schedule) {
    if (listed.bossId == entry.bossId) {
      listed = entry;
      return;
    }
  }
  schedule.push_back(entry);
}

// Entries with phase 2 or above are skipped. The first remaining entry is taken and is then
// replaced by any later one that starts earlier, or by any open one (phase 1). For example, with
// boss 1 phase 0 starting at 1000 and boss 2 phase 0 starting at 800, boss 2 is picked.
void PickBoss(SessionContext& session) {
  WorldBossState& boss = session.runState.worldBossState;
  // A startTime of 0 stands for "no boss picked", which SetScheduleCountdown turns into -1.
  boss.startTime = 0;
  boss.endTime = 0;
  for (const WorldBossEntry& entry : session.runState.worldBossSchedule) {
    if (entry.phase >= 2) continue;
    if (boss.startTime != 0 && entry.startTime >= boss.startTime && entry.phase != 1) continue;
    boss.bossIndex = entry.bossId;
    boss.phase = entry.phase;
    boss.startTime = entry.startTime;
    boss.endTime = entry.endTime;
    boss.serverHp = 0;
    boss.probeRevived = 0;
    boss.probeReborn = 0;
    // The damage rate is measured from 180 seconds after the start.
    boss.rateStartTime = SaturatedInt32(int64_t{entry.startTime} + kRateDelaySeconds);
  }
}

void SetScheduleCountdown(SessionContext& session) {
  const WorldBossState& boss = session.runState.worldBossState;
  const int32_t now = session.connection.serverTime;
  int32_t& countdown = session.countdowns[worldBossCountdown];
  // Later lines override earlier ones: a future start gives the seconds to wait, an open boss
  // gives 0, and no pick or a past end gives -1. For example, now 1000, start 1300, end 2000,
  // phase 0 gives 300. A past start with phase 0 leaves the countdown unchanged.
  if (boss.startTime >= now) countdown = SaturatedInt32(int64_t{boss.startTime} - now);
  if (boss.phase == 1) countdown = 0;
  if (boss.startTime == 0 || boss.endTime < now) countdown = -1;
  if (countdown == 0) session.runState.eventPhase = 1;
}

// The reward line and the damage of this fight (0 without a damage entry).
// The list holds the war reports first; rewards are the [kind, value] pairs.
int32_t LogRewards(SessionContext& session, const Json& entries) {
  std::string line = "[BOSS]";
  int32_t damage = 0;
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    // Entries that are not [number, number] pairs, such as the war reports, are skipped.
    if (entry.Size() != 2 || !PositionsReadAsNumbers(entry, {0, 1})) continue;
    const int64_t kind = entry.At(0).AsInt64();
    const int64_t value = entry.At(1).AsInt64();
    if (kind == 0) {
      line += "铜币+" + std::to_string(value) + ";";
    } else if (kind == 1) {
      line += "经验+" + std::to_string(value) + ";";
    } else if (kind == 2) {
      line += "声望+" + std::to_string(value) + ";";
    } else if (kind == kDamageKind) {
      // Only the low 32 bits of the damage are kept.
      damage = Low32(value);
      line += "BOSS血量-" + std::to_string(damage) + ";";
    }
  }
  AppendLog(session, line);
  return damage;
}

void UpdateHealthModel(SessionContext& session, const Json& body, int32_t damage) {
  WorldBossState& boss = session.runState.worldBossState;
  // The health before the fight stands inside the first war report. Without
  // it the estimate stays: 0 less the damage would read as a dying boss and
  // spend paid rebirths.
  const Json before = body.At(3).At(0).At(2).At(1).At(2).At(0).At(4);
  if (!before.IsEmpty() && ReadsAsNumber(before)) {
    // The health after this fight is the health before it less this fight's damage. For example,
    // 500,000 − 20,000 gives 480,000.
    boss.serverHp = TruncateToInt64(static_cast<double>(before.AsInt64()) - static_cast<double>(damage));
    boss.hpEstimate = boss.serverHp;
  }
  const int32_t now = session.connection.serverTime;
  boss.damageRate = world_boss::DamageRate(boss.fullHp, boss.hpEstimate, now, boss.rateStartTime);
  const int32_t estimate = world_boss::KillEstimate(boss.hpEstimate, boss.damageRate);
  session.countdowns[worldBossKillEstimate] = estimate;
  boss.lastKillEstimate = estimate;
  AppendLog(session, "[BOSS]BOSS伤害:-" + std::to_string(boss.damageRate) + "血量/秒");
  AppendLog(session,
            "[BOSS]BOSS血量:" + std::to_string(boss.hpEstimate) + ",预计" + std::to_string(estimate) + "秒后被击杀！");
  // When the kill is far off, the rate is measured again from 180 seconds after the start.
  if (estimate > kLongKillEstimate) {
    boss.rateStartTime = SaturatedInt32(int64_t{boss.startTime} + kRateDelaySeconds);
  }
  const OneBasedArray<int32_t, 3>& rebirthTime = session.settings.worldBossRebirthTime;
  // The user's rebirth time of this boss, or 0 for an index outside 1..3.
  const int64_t rebirthSeconds =
      (boss.bossIndex >= 1 && boss.bossIndex <= 3) ? int64_t{rebirthTime[boss.bossIndex]} : 0;
  const bool soon = estimate < rebirthSeconds + kNearDeathMargin;
  // Low means below a fifth of the full health, floored. For example, full 1,000,003 gives a limit
  // of 200,000.
  const bool low = static_cast<double>(boss.hpEstimate) < std::floor(static_cast<double>(boss.fullHp) / 5.0);
  // All three must hold. For example, with a rebirth time of 60, the estimate must be under 102
  // seconds while the health is low and the boss is losing health.
  boss.nearDeath = (soon && low && boss.damageRate > 0) ? 1 : 0;
}

void FightWon(SessionContext& session, const Json& body) {
  session.countdowns[worldBossCountdown] = kFightWonCountdown;
  // A fight went through, so no revive is pending any more.
  session.runState.worldBossState.revivePending = 0;
  AppendLog(session, "[BOSS]战斗成功;");
  const int32_t damage = LogRewards(session, body.At(3));
  UpdateHealthModel(session, body, damage);
}

}  // namespace

void OnWorldBossGetWorldBossList(SessionContext& session, const Json& body) {
  if (body.Size() == 0) return;
  const std::optional<std::vector<WorldBossEntry>> entries =
      ReadRecords<WorldBossEntry>(body.At(0), {kEntryColumns, {}});
  if (!entries) return;
  std::vector<WorldBossEntry>& schedule = session.runState.worldBossSchedule;
  // The blank entry a session starts with is no boss: a pick must not take it.
  std::erase(schedule, WorldBossEntry{});
  const int64_t dayStart = ServerDayStart(session.connection.serverTime);
  for (WorldBossEntry entry : *entries) {
    // Bosses other than 3 give times as seconds into the server's day. The day start turns them
    // into seconds since 1970, so 43,200 becomes noon UTC+8 of that day.
    if (entry.bossId != kAbsoluteTimesBoss) {
      entry.startTime = SaturatedInt32(dayStart + entry.startTime);
      entry.endTime = SaturatedInt32(dayStart + entry.endTime);
    }
    MergeEntry(schedule, entry);
  }
  PickBoss(session);
  SetScheduleCountdown(session);
}

void OnWorldBossGetWorldBossData(SessionContext& session, const Json& body) {
  session.runState.lastActionOk = 1;
  // The reply counts as answered even if it is too short to read.
  if (body.Size() < 10 || !PositionsReadAsNumbers(body, {0, 2, 4, 5, 8, 9})) return;
  WorldBossState& boss = session.runState.worldBossState;
  boss.bossIndex = body.At(0).AsInt32();
  boss.phase = body.At(2).AsInt32();
  boss.bossX = body.At(4).AsInt32();
  boss.bossY = body.At(5).AsInt32();
  // 1 is what the server shows when it hides the health.
  if (!ReplyNumberIs(body.At(8), 1)) boss.serverHp = body.At(8).AsInt64();
  boss.fullHp = body.At(9).AsInt64();
  if (boss.phase == 3) session.countdowns[worldBossCountdown] = kBossOverCountdown;
}

void OnWorldBossFightWorldBoss(SessionContext& session, const Json& body) {
  session.runState.lastActionOk = 1;
  if (body.Size() < 5 || !ReadsAsNumber(body.At(1))) return;
  const Json status = body.At(1);
  if (StatusIs(status, "WorldBoss.ACTION_SUCCESS")) {
    FightWon(session, body);
    return;
  }
  const std::optional<std::string_view> text = TextForStatus(kFightTexts, status);
  if (!text) {
    AppendLog(session, "[BOSS]战斗异常" + StatusNumberText(status));
    return;
  }
  if (!text->empty()) AppendLog(session, *text);
  if (StatusIs(status, "WorldBoss.ACTION_FAILED") || StatusIs(status, "WorldBoss.NOT_BEGIN") ||
      StatusIs(status, "WorldBoss.DEATH_STATUS")) {
    // These refusals only mean "not yet", so the fight is tried again after 5 seconds.
    session.countdowns[worldBossCountdown] = kFightRefusedCountdown;
  } else if (StatusIs(status, "WorldBoss.NOT_ENOUGH_INGOT") || StatusIs(status, "WorldBoss.MAX_TIMES")) {
    // Out of ingots or of uses, no more rebirths are tried this fight.
    session.runState.worldBossState.rebirthsLeft = 0;
  } else if (StatusIs(status, "WorldBoss.WORLD_BOSS_DEAD")) {
    const SessionWatch watch;
    // The schedule is asked for again in both kinds. The event flags are cleared only if the
    // session is still running after both requests.
    session.runState.worldBossState.phase = 3;
    RequestWorldBossGetWorldBossList(session, 0);
    if (watch.Ended()) return;
    RequestWorldBossGetWorldBossList(session, 1);
    if (watch.Ended()) return;
    session.flags.inTimedEvent = 0;
    session.runState.eventPhase = 0;
  }
}

void OnWorldBossDefeatWorldBoss(SessionContext& session, const Json& body) {
  if (body.Size() < 7 || !PositionsReadAsNumbers(body, {0, 5})) return;
  if (!ReadsAsName(body.At(1)) || !ReadsAsName(body.At(4))) return;
  WorldBossState& boss = session.runState.worldBossState;
  boss.bossIndex = body.At(0).AsInt32();
  boss.fullHp = body.At(5).AsInt64();
  boss.phase = 2;
  const std::string bossName = NameText(body.At(1));
  const std::string killer = NameText(body.At(4));
  // Compares the killer's name with the player's nickname to choose which text to log.
  if (killer == session.player.nickname) {
    AppendLog(session, "[BOSS]恭喜，你击杀了" + bossName);
  } else {
    AppendLog(session, "[BOSS]" + killer + "击杀了" + bossName);
  }
  std::string leaders;
  const Json list = body.At(6);
  // The top three are the names at position 1 of each entry in position 6.
  for (std::size_t i = 0; i < list.Size(); ++i) leaders += NameText(list.At(i).At(1)) + ";";
  AppendLog(session, "[BOSS]前三名:" + leaders);
  session.flags.inTimedEvent = 0;
  session.runState.eventPhase = 0;
  boss.inBossMap = 0;
  // The killed boss's index is taken before the return to town, and the formation check below uses
  // this copy.
  const int32_t killedBoss = boss.bossIndex;
  const SessionWatch watch;
  world_boss::ReturnToTown(session);
  if (watch.Ended()) return;
  const WorldBossInfo* info = FindWorldBoss(killedBoss);
  // The formation switches back to plan 1 only when the boss's own formation is the one in use.
  if (info && session.runState.currentFormationPlan == info->formationPlan) SwitchFormation(session, 1);
}

void OnWorldBossClearDeathCd(SessionContext& session, const Json& body) {
  const std::optional<Json> status = LeadingStatus(body);
  if (!status) return;
  AppendLog(session, TextForStatus(kReviveTexts, *status).value_or("[BOSS]复活操作失败"));
  if (!StatusIs(*status, "WorldBoss.ACTION_SUCCESS")) return;
  int32_t& countdown = session.countdowns[worldBossCountdown];
  // Caps the countdown at 20 seconds; for example, 35 becomes 20 and 8 stays 8.
  countdown = std::min(countdown, kReviveCountdownCap);
  // This count is what the execution timer checks against the user's limit of bought revives.
  session.runState.worldBossState.paidRevives += 1;
}

void OnWorldBossCloseWorldBoss(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  AppendLog(session, "[BOSS]BOSS挑战结束");
  WorldBossState& boss = session.runState.worldBossState;
  boss.phase = 2;
  // No pass runs once the boss is closed, so nothing else would let the
  // next event enter its map or the daily routines run again.
  boss.inBossMap = 0;
  // The timed-event flag is cleared here as well, as in the kill notice, but the event phase is
  // left as it was.
  session.flags.inTimedEvent = 0;
}

// The defeat record list is accepted and ignored.
void OnWorldBossGetDefeatRecordList(SessionContext&, const Json&) {}

}  // namespace yz
