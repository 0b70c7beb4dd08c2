// The answers to the camp war's requests and the result push.

#include <algorithm>
#include <cstdint>
#include <string>

#include "features/events/campwar/camp_war.h"
#include "features/events/campwar/camp_war_internal.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// Values are compared as doubles, so a number counts as above 0 only when it exceeds 1e-7; a 0, or
// a rounding residue near 0, reads as not positive. The window scan below uses the same margin, so
// a window whose end is not past now by more than it counts as ended.
constexpr double kPositive = 0.0000001;  // a number counts as above 0 only past this
// Written when the server answers MAX_BUFF; it is above the routine's kBuffWanted of 50, so the
// routine's buying loops stop at their next check.
constexpr int32_t kFullBuff = 100;
// Seconds until the next pass after a successful join (10), and after an entry refused because the
// war has not begun (5).
constexpr int32_t kJoinedCountdown = 10;
constexpr int32_t kNotBegunCountdown = 5;
constexpr int32_t kOpeningPhase = 3;
// An open-scene reply with fewer values than this is logged whole as an error and changes no
// state.
constexpr std::size_t kOpenSceneValues = 10;

// clang-format off
constexpr StatusText kBuyBuffTexts[] = {
    {"HeroesWar.NOT_ENOUGH_SKILL", "[阵营]鼓舞战力失败,阅历不足"},
    {"HeroesWar.NOT_ENOUGH_INGOT", "[阵营]鼓舞战力失败,元宝不足"},
    {"HeroesWar.MAX_BUFF", "[阵营]鼓舞战力失败,战力已满"},
};

// Robot statuses not in this table log nothing.
constexpr StatusText kRobotTexts[] = {
    {"HeroesWar.ON", "[阵营]开启"},
    {"HeroesWar.OFF", "[阵营]未开启"},
};
// clang-format on

std::string NumberText(const Json& value) { return std::to_string(value.AsInt64()); }

}  // namespace

// Status, amount gained and new buff level must all read as numbers, or the reply is ignored. The
// stored level is what the routine's buying loop checks before each further purchase.
void OnHeroesWarBuyBuff(SessionContext& session, const Json& body) {
  if (body.Size() < 3 || !PositionsReadAsNumbers(body, {0, 1, 2})) return;
  const Json status = body.At(0);
  CampWarState& war = session.runState.campWarState;
  if (StatusIs(status, "HeroesWar.SUCCESS")) {
    const Json gained = body.At(1);
    // A gain of 5 logs "+5"; a gain of 0 logs the failure text, yet the level at position 2 is
    // still stored.
    AppendLog(session, gained.AsDouble() > kPositive ? "[阵营]鼓舞战力+" + NumberText(gained) : "[阵营]鼓舞战力失败");
    war.buffLevel = body.At(2).AsInt32();
    return;
  }
  const std::optional<std::string_view> text = TextForStatus(kBuyBuffTexts, status);
  // A status with no text in the table is logged as its raw number.
  AppendLog(session, text ? std::string(*text) : "[阵营]鼓舞战力失败,ERR:" + NumberText(status));
  // A full buff ends the routine's buying, which goes on below 50.
  if (StatusIs(status, "HeroesWar.MAX_BUFF")) war.buffLevel = kFullBuff;
}

void OnHeroesWarExitHeroesWar(SessionContext& session, const Json& body) {
  if (body.Size() >= 1) AppendLog(session, "[阵营]退出");
}

void OnHeroesWarFinishWar(SessionContext& session, const Json& body) {
  if (body.Size() >= 1) AppendLog(session, "[阵营]战斗结束");
}

void OnHeroesWarGetBuff(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  session.runState.campWarState.buffLevel = body.At(0).AsInt32();
}

// The windows are [start, end] pairs at position 1; if any pair is not two numbers, the whole
// reply is ignored and the last known window stays.
void OnHeroesWarGetHeroesOpenTime(SessionContext& session, const Json& body) {
  if (body.Size() < 2) return;
  const Json windows = body.At(1);
  for (std::size_t i = 0; i < windows.Size(); ++i) {
    if (!PositionsReadAsNumbers(windows.At(i), {0, 1})) return;
  }
  CampWarState& war = session.runState.campWarState;
  const int32_t now = session.connection.serverTime;
  // Both are cleared first, so when no window is still open windowStart stays 0 and the countdown
  // below becomes -1.
  war.windowStart = 0;
  war.windowEnd = 0;
  // The earliest window that has not ended; of two with one start, the first.
  for (std::size_t i = 0; i < windows.Size(); ++i) {
    const double start = windows.At(i).At(0).AsDouble();
    const double end = windows.At(i).At(1).AsDouble();
    if (end - now <= kPositive) continue;
    // Only a strictly earlier start replaces the one chosen. With now 120 and windows [100,200]
    // then [50,150], the first is chosen, then 100-50 exceeds the margin, so [50,150] replaces it.
    if (war.windowStart != 0 && war.windowStart - start <= kPositive) continue;
    war.windowStart = windows.At(i).At(0).AsInt32();
    war.windowEnd = windows.At(i).At(1).AsInt32();
  }
  int32_t& countdown = session.countdowns[campWarCooldown];
  // The countdown is set only for a window that starts now or later; a window already running
  // leaves it untouched. With now 1000 and start 1300 it becomes 300, clamped to INT32_MAX.
  if (war.windowStart >= now)
    countdown = static_cast<int32_t>(std::min<int64_t>(int64_t{war.windowStart} - now, INT32_MAX));
  // -1 keeps RunCampWar idle, since it runs only at a countdown of exactly 0.
  if (war.windowStart == 0) countdown = -1;
  // A window that starts exactly now gives 0, which also sets the opening phase.
  if (countdown == 0) session.runState.eventPhase = kOpeningPhase;
}

// The routine requests these lists before joining, but their contents are not read.
void OnHeroesWarGetHeroesPlayer(SessionContext&, const Json&) {}

void OnHeroesWarGetRobotStatus(SessionContext& session, const Json& body) {
  if (body.Size() < 2) return;
  if (const std::optional<std::string_view> text = TextForStatus(kRobotTexts, body.At(0))) AppendLog(session, *text);
}

// The winner id is read at body[0][0][0]; if it is not a number, the reply changes nothing.
void OnHeroesWarGetWarResult(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  const Json winner = body.At(0).At(0).At(0);
  if (!ReadsAsNumber(winner)) return;
  CampWarState& war = session.runState.campWarState;
  // Clearing battlesSinceResult stops the routine from asking for the result again or re-entering
  // the scene over the joins this result answers.
  war.joined = 0;
  war.battlesSinceResult = 0;
  // Closing the battle pauses when its send fails: a login may take the
  // session over meanwhile, or the user end the program.
  const SessionWatch watch;
  RequestHeroesWarFinishWar(session);
  if (watch.Ended()) return;
  // A win sets joined, so the next pass waits kBattleCountdown instead of joining; a loss asks for
  // the cooldown, which decides when to join again.
  if (ReplyNumberIs(winner, session.player.playerId)) {
    war.joined = 1;
    AppendLog(session, "[阵营]战胜了");
  } else {
    AppendLog(session, "[阵营]战败了");
    camp_war::AskCooldown(session);
    if (watch.Ended()) return;
  }
  // Caps whatever countdown the cooldown answer left at kBattleCountdown: 55 becomes 40, while 12
  // stays 12.
  camp_war::CapCountdown(session);
}

void OnHeroesWarJoinHeroesWar(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  const Json status = body.At(0);
  CampWarState& war = session.runState.campWarState;
  // Cleared before the status is judged, so every failure leaves the player out of the queue.
  war.joined = 0;
  if (StatusIs(status, "HeroesWar.SUCCESS")) {
    war.joined = 1;
    AppendLog(session, "[阵营]参加战斗成功");
    session.countdowns[campWarCooldown] = kJoinedCountdown;
    // The routine reads this counter: above 0 it asks for the result, and above 2 it re-enters the
    // scene.
    war.battlesSinceResult += 1;
  } else if (StatusIs(status, "HeroesWar.CD_TIME")) {
    AppendLog(session, "[阵营]参加战斗失败,CD中");
    camp_war::AskCooldown(session);
  } else {
    AppendLog(session, "[阵营]参加战斗失败" + NumberText(status));
  }
}

void OnHeroesWarNotifyHeroesResult(SessionContext& session, const Json& body) {
  if (body.Size() >= 1) AppendLog(session, "[阵营]" + body.ToText());
}

void OnHeroesWarOpenHeroesWar(SessionContext& session, const Json& body) {
  if (body.Size() < kOpenSceneValues) {
    AppendLog(session, "[阵营]进入阵营战场异常：" + body.ToText());
    return;
  }
  const Json result = body.At(0);
  if (!ReadsAsNumber(result)) return;
  CampWarState& war = session.runState.campWarState;
  // A positive result means the player is in the scene, and the join counter starts over.
  if (result.AsDouble() > kPositive) {
    war.inScene = 1;
    war.battlesSinceResult = 0;
    AppendLog(session, "[阵营]进入阵营战场成功");
  } else if (StatusIs(result, "HeroesWar.STOP")) {
    war.inScene = 0;
    // The war has not begun yet, so the routine retries the entry 5 seconds later.
    session.countdowns[campWarCooldown] = kNotBegunCountdown;
    AppendLog(session, "[阵营]进入阵营战场失败,还没开始呢");
  } else {
    war.inScene = 0;
    AppendLog(session, "[阵营]进入阵营战场失败" + NumberText(result));
  }
  // The routine judges the entry by inScene; any answer counts as one.
  session.runState.lastActionOk = 1;
}

}  // namespace yz
