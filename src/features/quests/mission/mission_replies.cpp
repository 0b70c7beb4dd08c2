// The mission module's replies: the section list, entering, each fight, the
// rank, the box and the award.

#include <string>

#include "engine/settings_window/game_tables.h"
#include "features/quests/mission/mission.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/requests.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// An entry with fewer than four values passes the check below and becomes an all-zero entry. A
// longer one must read as numbers at positions 0 to 3, or the whole reply is dropped.
constexpr std::size_t kSectionEntryValues = 4;
// The enter_mission reply must have at least six elements before its status at 0 and mission id at
// 1 are read.
constexpr std::size_t kEnterMissionElements = 6;
constexpr std::size_t kRankMissionElements = 9;
constexpr std::size_t kOpenBoxElements = 4;
// The fight's status stands third from the end of its reply.
constexpr std::size_t kFightStatusFromEnd = 3;
// The war reports sit at element 3, and the winner's id is read from [3][0][0].
constexpr std::size_t kFightWarReports = 3;

// Reads the value as int32 and writes it in decimal for the log lines.
std::string NumberText(const Json& value) { return std::to_string(value.AsInt32()); }

// DispatchByAction hands each reply to the handler whose action name matches.
constexpr ActionRow kMissionActions[] = {
    {"get_sections", OnMissionGetSections},   {"enter_mission", OnMissionEnterMission},
    {"fight_monster", OnMissionFightMonster}, {"rank_mission", OnMissionRankMission},
    {"open_box", OnMissionOpenBox},           {"pickup_award", OnMissionPickupAward},
};

// A pickup status not listed here logs the generic failure text given in OnMissionPickupAward.
constexpr StatusText kPickupOutcomes[] = {
    {"Mission.PICKUP_SUCCESS", "[副本]成功捡起！"},
    {"Mission.PICKUP_FAILED", "[副本]捡起失败！是否满包？"},
    {"Mission.REPICKUP", "[副本]捡起失败，重捡！"},
};

}  // namespace

void DispatchMissionReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kMissionActions, session, actionName, body);
}

// Every entry is checked before the vector is built, so one unreadable full entry leaves
// sectionMissions as it was. A valid empty list stores an empty vector, which PickSectionMission
// reads as 0.
void OnMissionGetSections(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !body.At(0).IsArray()) return;
  const Json entries = body.At(0);
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    if (entry.Size() >= kSectionEntryValues && !PositionsReadAsNumbers(entry, {0, 1, 2, 3})) return;
  }
  // A short entry keeps its place as an all-zero one.
  std::vector<SectionMissionEntry> missions(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    if (!entry.IsArray() || entry.Size() < kSectionEntryValues) continue;
    missions[i] = {entry.At(0).AsInt32(), entry.At(1).AsInt32(), entry.At(2).AsInt32(), entry.At(3).AsInt32()};
  }
  session.runState.sectionMissions = std::move(missions);
}

// FightMission reads inMission right after the enter request, so this reply decides whether the
// fight goes on. Every status other than SUCCESS clears it.
void OnMissionEnterMission(SessionContext& session, const Json& body) {
  if (body.Size() < kEnterMissionElements || !PositionsReadAsNumbers(body, {0, 1})) return;
  if (StatusIs(body.At(0), "Mission.SUCCESS")) {
    session.runState.inMission = 1;
    AppendLog(session, "[副本]进入副本成功:" + MissionName(body.At(1).AsInt32()));
    return;
  }
  session.runState.inMission = 0;
  if (StatusIs(body.At(0), "Mission.LESS_POWER")) {
    AppendLog(session, "[副本]体力不支，无法进入副本");
    // Only a power shortage asks for the player info, which refreshes the power that FightMission
    // and the material walk test.
    RequestPlayerGetPlayerInfo(session);
  } else {
    AppendLog(session, "[副本]进入副本失败");
  }
}

// SendFight sets fightResult to None before each request. A Refused result here makes FightMonster
// try again after the cooldown.
void OnMissionFightMonster(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  // A reply too short to carry a status cannot say the fight took place.
  const bool fought =
      body.Size() >= kFightStatusFromEnd && StatusIs(body.At(body.Size() - kFightStatusFromEnd), "Mission.SUCCESS");
  if (!fought) {
    session.runState.fightResult = static_cast<int32_t>(MissionFightResult::Refused);
    AppendLog(session, "[副本]发起战斗异常");
    return;
  }
  session.runState.fightResult = static_cast<int32_t>(MissionFightResult::Fought);
  const Json winner = body.At(kFightWarReports).At(0).At(0);
  // The fight counts as won when the winner id equals the player's id.
  AppendLog(session, ReplyNumberIs(winner, session.player.playerId) ? "[副本]战斗胜利" : "[副本]战斗失败");
}

void OnMissionRankMission(SessionContext& session, const Json& body) {
  // Elements 5 and 6 hold the two gains that are logged.
  if (body.Size() < kRankMissionElements || !PositionsReadAsNumbers(body, {5, 6})) return;
  AppendLog(session, "[副本]通关完成,经验+" + NumberText(body.At(5)) + ";阅历+" + NumberText(body.At(6)) + ";");
}

void OnMissionOpenBox(SessionContext& session, const Json& body) {
  if (body.Size() < kOpenBoxElements || !PositionsReadAsNumbers(body, {0, 1, 3})) return;
  // Ingots come as 0.8 of what the box shows: floor(value / 0.8), exactly.
  const int64_t value = body.At(0).AsInt32();
  // For example, a box value of 8 gives 8 * 5 / 4 = 10 ingots. A value of 0 or less leaves the
  // ingot part out.
  const int64_t ingots = value > 0 ? value * 5 / 4 : 0;
  std::string text;
  if (ingots > 0) text += "元宝+" + std::to_string(ingots) + ";";
  text += "铜钱+" + NumberText(body.At(1)) + ";";
  // The blessing part appears only when element 3 is positive.
  if (body.At(3).AsInt32() > 0) text += "祝福+" + NumberText(body.At(3)) + "%;";
  AppendLog(session, text);
}

void OnMissionPickupAward(SessionContext& session, const Json& body) {
  // inMission is cleared before the size check, so even an empty award reply ends the mission
  // state.
  session.runState.inMission = 0;
  if (body.Size() < 1) return;
  AppendLog(session, TextForStatus(kPickupOutcomes, body.At(0)).value_or("[副本]捡起失败！"));
}

}  // namespace yz
