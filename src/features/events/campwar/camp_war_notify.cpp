// The camp war's notices and battle reports, pushed during a war.

#include <optional>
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

constexpr int32_t kOpeningCountdownCap = 20;
constexpr int32_t kOpeningCountdown = 3;
constexpr int32_t kOpeningPhase = 3;
constexpr int32_t kFirstCamp = 3;
constexpr int64_t kResultRequestGap = 3;  // seconds between two result requests
constexpr std::size_t kPlayerEntryValues = 6;

// A notice's player entries. The decoder gives every list of the notice
// one shared list, so the entries of the other lists follow them; the
// player entries are the ones of six values.
std::optional<Json> OwnEntry(const SessionContext& session, const Json& body) {
  const Json entries = body.At(1);
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    if (entry.Size() == kPlayerEntryValues && ReplyNumberIs(entry.At(0), session.player.playerId)) return entry;
  }
  return std::nullopt;
}

// Asks the result unless it was asked within the last 3 seconds (either way
// round: a clock set back must not stop the asking).
void AskResultWhenStale(SessionContext& session) {
  const int64_t gap = int64_t{session.connection.serverTime} - session.runState.campWarState.lastResultRequest;
  if (gap > kResultRequestGap || gap < -kResultRequestGap) RequestHeroesWarGetWarResult(session);
}

// The player leaves the queue: the cooldown decides when to join again.
void LeaveQueue(SessionContext& session) {
  CampWarState& war = session.runState.campWarState;
  if (war.joined == 0) return;
  war.joined = 0;
  camp_war::AskCooldown(session);
}

void WarOpens(SessionContext& session, const Json&) {
  int32_t& countdown = session.countdowns[campWarCooldown];
  CampWarState& war = session.runState.campWarState;
  if (countdown > kOpeningCountdownCap) countdown = kOpeningCountdownCap;
  war.joined = 0;
  war.formationDone = 0;
  if (countdown == 0) countdown = kOpeningCountdown;
  session.runState.eventPhase = kOpeningPhase;
  AppendLog(session, "[阵营]即将开始");
}

void WarEnds(SessionContext& session, const Json&) {
  CampWarState& war = session.runState.campWarState;
  session.flags.inTimedEvent = 0;
  war.battlesSinceResult = 0;
  session.countdowns[campWarCooldown] = -1;
  war.joined = 0;
  war.formationDone = 0;
  session.runState.eventPhase = 0;
  AppendLog(session, "[阵营]结束了");
}

void PlayerJoins(SessionContext& session, const Json& body) {
  const std::optional<Json> own = OwnEntry(session, body);
  if (!own || !ReadsAsNumber(own->At(2))) return;
  session.runState.campWarState.joined = 1;
  AppendLog(session, ReplyNumberIs(own->At(2), kFirstCamp) ? "[阵营]加入[贪狼]队伍" : "[阵营]加入[破军]队伍");
}

void PlayerExits(SessionContext& session, const Json& body) {
  if (OwnEntry(session, body)) LeaveQueue(session);
}

void PlayerStatusChanges(SessionContext& session, const Json& body) {
  if (OwnEntry(session, body)) AskResultWhenStale(session);
}

void WarInfoChanges(SessionContext& session, const Json&) { AskResultWhenStale(session); }
void WarStarts(SessionContext& session, const Json&) { RequestHeroesWarGetWarResult(session); }
void CanJoin(SessionContext& session, const Json&) { LeaveQueue(session); }
void Nothing(SessionContext&, const Json&) {}

struct NoticeRow {
  std::string_view code;
  ReplyHandler handler;
};

// clang-format off
constexpr NoticeRow kNotices[] = {
    {"HeroesWar.OPEN_HEROES_WAR", WarOpens},
    {"HeroesWar.END_HEROES_WAR", WarEnds},
    {"HeroesWar.PLAYER_JOIN_HEROES_WAR", PlayerJoins},
    {"HeroesWar.PLAYER_EXIT_HEROES_WAR", PlayerExits},
    {"HeroesWar.UPDATE_PLAYER_HEROES_STATUS", PlayerStatusChanges},
    {"HeroesWar.UPDATE_TOP_WINNER", Nothing},
    {"HeroesWar.UPDATE_PLAYER_HEROES_WAR_INFO", WarInfoChanges},
    {"HeroesWar.START_WAR", WarStarts},
    {"HeroesWar.CAN_JOIN_HEROES_WAR", CanJoin},
    {"HeroesWar.UPDATE_INTEGRAL", Nothing},
};
// clang-format on

// The player's own report: the first whose winner or loser is the player.
std::optional<Json> OwnReport(const SessionContext& session, const Json& reports) {
  for (std::size_t i = 0; i < reports.Size(); ++i) {
    const Json report = reports.At(i);
    if (ReplyNumberIs(report.At(0), session.player.playerId) || ReplyNumberIs(report.At(1), session.player.playerId)) {
      return report;
    }
  }
  return std::nullopt;
}

bool ReportReadable(const Json& report) {
  return PositionsReadAsNumbers(report, {0, 1, 7, 8, 9, 10}) && ReadsAsText(report.At(2)) && ReadsAsText(report.At(3));
}

}  // namespace

void OnHeroesWarNotify(SessionContext& session, const Json& body) {
  // A code that is not a number is no notice at all: it changes nothing,
  // not even the multi-player dungeon's wait.
  if (body.Size() < 2 || !ReadsAsNumber(body.At(0))) return;
  // Every camp-war notice holds the multi-player dungeon back until its own
  // pushes set its countdown again.
  session.countdowns[multiMissionWait] = -1;
  for (const NoticeRow& row : kNotices) {
    if (StatusIs(body.At(0), row.code)) {
      row.handler(session, body);
      return;
    }
  }
}

void OnHeroesWarNotifyReport(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  const std::optional<Json> own = OwnReport(session, body.At(0));
  if (!own || !ReportReadable(*own)) return;
  const Json& e = *own;
  CampWarState& war = session.runState.campWarState;
  war.battlesSinceResult = 0;
  const auto text = [&e](std::size_t i) { return ReplyText(e.At(i)); };
  const auto number = [&e](std::size_t i) { return std::to_string(e.At(i).AsInt64()); };
  if (ReplyNumberIs(e.At(1), 0) || ReplyNumberIs(e.At(0), 0)) {
    // A bye: the side that fought nobody is named, the coins are at 8 either way.
    AppendLog(session, "[阵营]" + text(ReplyNumberIs(e.At(1), 0) ? 2 : 3) + "轮空,获得铜币" + number(8));
    session.countdowns[campWarCooldown] = camp_war::kBattleCountdown;
    return;
  }
  const SessionWatch watch;
  if (ReplyNumberIs(e.At(0), session.player.playerId)) {
    AppendLog(session, "[阵营]你战胜[" + text(3) + "];声望+" + number(7) + ",铜钱+" + number(8));
    war.joined = 1;
  } else {
    AppendLog(session, "[阵营][" + text(2) + "]战胜你;声望+" + number(9) + ",铜钱+" + number(10));
    war.joined = 0;
    camp_war::AskCooldown(session);
    if (watch.Ended()) return;
  }
  camp_war::CapCountdown(session);
  RequestHeroesWarFinishWar(session);
}

}  // namespace yz
