// The multi-player dungeon's replies and pushes: the hall's team list, the
// event's windows and cooldown, the player's team, and the fight's end.

#include <algorithm>
#include <cstdint>
#include <string>

#include "features/events/multiplayer/multiplayer.h"
#include "platform/clock.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/player/reply_reading.h"
#include "session/reply_records.h"
#include "session/status_codes.h"

namespace yz {
namespace {

// DispatchByAction looks the reply's action name up in this table.
constexpr ActionRow kMultipleMissionActions[] = {
    {"check_is_can_challenge", OnMultipleMissionCheckIsCanChallenge},
    {"create_multiple_mission_team", OnMultipleMissionCreateMultipleMissionTeam},
    {"fight_multiple_mission", OnMultipleMissionFightMultipleMission},
    {"get_multiple_mission_status", OnMultipleMissionGetMultipleMissionStatus},
    {"get_player_cd_time", OnMultipleMissionGetPlayerCdTime},
    {"get_player_team_info", OnMultipleMissionGetPlayerTeamInfo},
    {"get_war_result", OnMultipleMissionGetWarResult},
    {"join_multiple_mission_team", OnMultipleMissionJoinMultipleMissionTeam},
    {"leave_multiple_mission_war", OnMultipleMissionLeaveMultipleMissionWar},
    {"notify", OnMultipleMissionNotify},
    {"notify_drop_team", OnMultipleMissionNotifyDropTeam},
    {"notify_new_team", OnMultipleMissionNotifyNewTeam},
    {"notify_update_member_number", OnMultipleMissionNotifyUpdateMemberNumber},
    {"open_multiple_mission", OnMultipleMissionOpenMultipleMission},
};

// A join failure whose status is not listed logs the generic failure text.
constexpr StatusText kJoinFailures[] = {
    {"MultipleMission.FULL_TEAM_NUMBER", "[魔王]加入队伍失败,队伍数已满"},
    {"MultipleMission.INVALID_TEAM_ID", "[魔王]加入队伍失败,无效队伍"},
    {"MultipleMission.FULL_MEMBER", "[魔王]加入队伍失败,满员了"},
};

// A team record: team id, dungeon id, name, members, a byte, a text, open,
// a byte, a text and an integer.
constexpr std::size_t kTeamRecordValues = 10;
// Maps each team record position to a numeric field: team id at 0, dungeon id at 1, members at 3,
// open at 6.
constexpr NumberColumn<MultiplayerTeamEntry> kTeamNumbers[] = {
    {0, &MultiplayerTeamEntry::teamId},
    {6, &MultiplayerTeamEntry::open},
    {1, &MultiplayerTeamEntry::dungeonId},
    {3, &MultiplayerTeamEntry::members},
};
constexpr TextColumn<MultiplayerTeamEntry> kTeamTexts[] = {{2, &MultiplayerTeamEntry::name}};
// EntryFits checks a record against this layout before FillRecord copies the fields.
constexpr EntryLayout<MultiplayerTeamEntry> kTeamLayout{kTeamNumbers, kTeamTexts};

// In the hall reply, entries of exactly two values are dungeon pairs.
constexpr std::size_t kDungeonPairValues = 2;
// The drop-team push writes this member count, so PruneTeamList removes the team as full.
constexpr int32_t kFullTeam = 3;
// A leader who has not started within a minute of the join is left.
constexpr int64_t kSlowLeaderSeconds = 60;
constexpr int32_t kEventLengthSeconds = 3600;
constexpr int32_t kStartDelaySeconds = 5;
// StopEvent clears eventPhase only while it still holds this value, so a phase set by another
// event stays.
constexpr int32_t kEventPhase = 2;

MultiplayerState& State(SessionContext& session) { return session.runState.multiplayerState; }

// Local wall-clock seconds. Both joinTime and the slow-leader check use this clock, not the server
// time.
int64_t LocalSeconds() { return CurrentClock().UtcMilliseconds() / 1000; }

// The status of a reply whose first value is one; nullopt when there is
// none to read.
std::optional<Json> Status(const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return std::nullopt;
  return body.At(0);
}

// Appends a team made of a record, when the record fits.
void AppendTeam(MultiplayerState& state, const Json& record) {
  if (!EntryFits(record, kTeamLayout)) return;
  MultiplayerTeamEntry team;
  FillRecord(team, record, kTeamLayout);
  state.teams.push_back(team);
}

// A dungeon id seen again increments repeatCount: its first pair stores 0, its second 1. A pair
// whose id is not a number is skipped.
void AddDungeon(MultiplayerState& state, const Json& pair) {
  if (!ReadsAsNumber(pair.At(0))) return;
  const int32_t dungeonId = pair.At(0).AsInt32();
  for (MultiplayerDungeonEntry& dungeon : state.dungeons) {
    if (dungeon.dungeonId == dungeonId) {
      ++dungeon.repeatCount;
      return;
    }
  }
  state.dungeons.push_back({dungeonId, 0});
}

// The start push: the event begins now and runs an hour; the player is in
// no team yet.
void StartEvent(SessionContext& session) {
  AppendLog(session, "[魔王]副本5秒后开始");
  MultiplayerState& state = State(session);
  state.startTime = session.connection.serverTime;
  // The end is computed in 64 bits and then narrowed: a start of 1000 gives an end of 4600.
  state.endTime = static_cast<int32_t>(int64_t{state.startTime} + kEventLengthSeconds);
  session.runState.eventPhase = kEventPhase;
  if (session.settings.autoMultiMission) session.flags.inTimedEvent = 1;
  // The team and the hall are cleared, so the routine reopens the hall and looks for a team.
  state.inTeam = 0;
  state.teamId = 0;
  state.opened = 0;
  session.countdowns[multiMissionWait] = kStartDelaySeconds;
}

// The stop push; false when a login replaced the session meanwhile.
bool StopEvent(SessionContext& session, const SessionWatch& watch) {
  AppendLog(session, "[魔王]副本停止");
  State(session).canChallenge = 0;
  if (session.runState.eventPhase == kEventPhase) session.runState.eventPhase = 0;
  // The status reply, handled during this request's wait, finds the next window and sets the wait.
  RequestMultipleMissionGetMultipleMissionStatus(session);
  if (watch.Ended()) return false;
  session.flags.inTimedEvent = 0;
  // When the status reply left no wait, the next check is an hour away.
  if (session.countdowns[multiMissionWait] == 0) session.countdowns[multiMissionWait] = kEventLengthSeconds;
  return true;
}

}  // namespace

void SortTeamList(std::vector<MultiplayerTeamEntry>& teams) {
  // A stable sort: dungeon ids 5, 7, 5 become 7, 5, 5, with the two 5s in their earlier order.
  std::stable_sort(teams.begin(), teams.end(), [](const MultiplayerTeamEntry& a, const MultiplayerTeamEntry& b) {
    return a.dungeonId > b.dungeonId;
  });
}

void OnMultipleMissionCheckIsCanChallenge(SessionContext& session, const Json& body) {
  const std::optional<Json> flag = Status(body);
  if (!flag) return;
  // Any flag other than 0 means the player can challenge.
  State(session).canChallenge = ReplyNumberIs(*flag, 0) ? 0 : 1;
}

void OnMultipleMissionCreateMultipleMissionTeam(SessionContext& session, const Json& body) {
  const std::optional<Json> status = Status(body);
  if (!status) return;
  if (StatusIs(*status, "MultipleMission.SUCCESS")) {
    AppendLog(session, "[魔王]创建队伍成功");
    State(session).inTeam = 1;
  } else {
    AppendLog(session, "[魔王]创建队伍失败");
  }
}

void OnMultipleMissionFightMultipleMission(SessionContext& session, const Json& body) {
  const std::optional<Json> status = Status(body);
  if (!status) return;
  AppendLog(session, StatusIs(*status, "MultipleMission.SUCCESS") ? "[魔王]开始副本战斗" : "[魔王]副本战斗错误");
}

void OnMultipleMissionGetMultipleMissionStatus(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  const Json windows = body.At(1);
  for (std::size_t i = 0; i < windows.Size(); ++i) {
    if (!PositionsReadAsNumbers(windows.At(i), {0, 1})) return;
  }
  MultiplayerState& state = State(session);
  const int64_t now = session.connection.serverTime;
  state.startTime = 0;
  state.endTime = 0;
  // The earliest window that has not ended; of equal starts the first.
  for (std::size_t i = 0; i < windows.Size(); ++i) {
    const int32_t start = windows.At(i).At(0).AsInt32();
    const int32_t end = windows.At(i).At(1).AsInt32();
    // Windows that have ended are skipped; only a strictly earlier start replaces the chosen one,
    // so of equal starts the first stays.
    if (end <= now) continue;
    if (state.startTime == 0 || state.startTime > start) {
      state.startTime = start;
      state.endTime = end;
    }
  }
  int32_t& wait = session.countdowns[multiMissionWait];
  // A future start sets the wait to the gap: with now 1000 and start 1600 it becomes 600. A
  // running window leaves the wait as it was.
  if (state.startTime >= now) wait = static_cast<int32_t>(state.startTime - now);
  // With no window left the wait is -1; a start exactly now gives 0 and the event phase.
  if (state.startTime == 0) wait = -1;
  if (wait == 0) session.runState.eventPhase = kEventPhase;
}

void OnMultipleMissionGetPlayerCdTime(SessionContext& session, const Json& body) {
  const std::optional<Json> seconds = Status(body);
  if (!seconds) return;
  // The cooldown seconds become the wait as they are.
  session.countdowns[multiMissionWait] = seconds->AsInt32();
}

void OnMultipleMissionGetPlayerTeamInfo(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  MultiplayerState& state = State(session);
  state.inTeam = 0;
  // The leader id is at position 0; 0 or less means no team, so inTeam stays 0. The member list is
  // at 1, each member's id at its first value.
  const int32_t leader = body.At(0).AsInt32();
  if (leader <= 0) return;
  const Json members = body.At(1);
  const int32_t playerId = session.player.playerId;
  for (std::size_t i = 0; i < members.Size(); ++i) {
    if (ReplyNumberIs(members.At(i).At(0), playerId)) {
      state.inTeam = 1;
      break;
    }
  }
  // A team of fewer than two members neither starts the fight nor is left.
  if (members.Size() < 2) return;
  if (leader != playerId) {
    if (!session.settings.multiMissionLeaveOnTimeout) return;
    // The player leaves only when the option is on and more than 60 seconds have passed: joined at
    // 1000 and now 1061 leaves, now 1060 stays.
    if (LocalSeconds() - state.joinTime <= kSlowLeaderSeconds) return;
    const SessionWatch watch;
    RequestMultipleMissionExitMultipleMissionTeam(session);
    if (watch.Ended()) return;
    MultiplayerState& after = State(session);
    after.inTeam = 0;
    after.teamId = 0;
    // The left leader is kept in leftLeaders, which is then consulted when teams are joined.
    after.leftLeaders.push_back(leader);
    return;
  }
  // A leader with at least one other member starts the fight at once.
  RequestMultipleMissionFightMultipleMission(session);
}

void OnMultipleMissionGetWarResult(SessionContext& session, const Json& body) {
  constexpr std::size_t kWarResultValues = 7;
  if (body.Size() < kWarResultValues) return;
  AppendLog(session, "[魔王]副本战斗结束");
  // Leaving the battlefield uses the team id that the war-result notice kept.
  RequestMultipleMissionLeaveMultipleMissionWar(session, State(session).teamId);
}

void OnMultipleMissionJoinMultipleMissionTeam(SessionContext& session, const Json& body) {
  const std::optional<Json> status = Status(body);
  if (!status) return;
  if (StatusIs(*status, "MultipleMission.SUCCESS")) {
    AppendLog(session, "[魔王]加入队伍成功");
    State(session).inTeam = 1;
    // The slow-leader check in the team-info handler compares against this time.
    State(session).joinTime = static_cast<int32_t>(LocalSeconds());
    return;
  }
  AppendLog(session, TextForStatus(kJoinFailures, *status).value_or("[魔王]加入队伍失败"));
  // Leaving and reopening the hall lists the teams afresh.
  const SessionWatch watch;
  // Each step ends early if a login replaces the session during its wait; the last one learns
  // whether a team was joined after all.
  RequestMultipleMissionCloseMultipleMission(session);
  if (watch.Ended()) return;
  RequestMultipleMissionOpenMultipleMission(session);
  if (watch.Ended()) return;
  RequestMultipleMissionGetPlayerTeamInfo(session);
}

void OnMultipleMissionLeaveMultipleMissionWar(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  MultiplayerState& state = State(session);
  state.inTeam = 0;
  state.teamId = 0;
  state.opened = 0;
  AppendLog(session, "[魔王]离开战场");
  // The cooldown answer sets the wait before the next team.
  RequestMultipleMissionGetPlayerCdTime(session);
}

void OnMultipleMissionNotify(SessionContext& session, const Json& body) {
  if (body.Size() < 1) return;
  const Json entries = body.At(0);
  const SessionWatch watch;
  // Each entry holds its code at its first value; the loop stops once the session has been
  // replaced.
  for (std::size_t i = 0; i < entries.Size() && !watch.Ended(); ++i) {
    const Json code = entries.At(i).At(0);
    if (StatusIs(code, "MultipleMission.UPDATE_TEAM_INFO")) {
      RequestMultipleMissionGetPlayerTeamInfo(session);
    } else if (StatusIs(code, "MultipleMission.HAVE_WAR_RESULT")) {
      // The team id stays: leaving the battlefield after the result needs it.
      State(session).inTeam = 0;
      State(session).opened = 0;
      AppendLog(session, "[魔王]查看副本战斗结果");
      RequestMultipleMissionGetWarResult(session);
    } else if (StatusIs(code, "MultipleMission.START_MULTIPLE_MISSION")) {
      StartEvent(session);
    } else if (StatusIs(code, "MultipleMission.STOP_MULTIPLE_MISSION")) {
      if (!StopEvent(session, watch)) return;
    }
  }
}

void OnMultipleMissionNotifyDropTeam(SessionContext& session, const Json& body) {
  if (body.Size() < 1 || !ReadsAsNumber(body.At(0))) return;
  const int32_t teamId = body.At(0).AsInt32();
  // The player's own team being dropped means its fight may have ended, so its result is asked for
  // first.
  if (teamId == State(session).teamId) {
    AppendLog(session, "[魔王]副本队伍解散");
    const SessionWatch watch;
    RequestMultipleMissionGetWarResult(session);
    if (watch.Ended()) return;
  }
  // A full team is what the prune drops.
  for (MultiplayerTeamEntry& team : State(session).teams) {
    if (team.teamId == teamId) team.members = kFullTeam;
  }
}

void OnMultipleMissionNotifyNewTeam(SessionContext& session, const Json& body) {
  // A new-team push needs a full record; the team is added, the list re-sorted, and the routine
  // run at once so it can join.
  if (body.Size() < kTeamRecordValues) return;
  MultiplayerState& state = State(session);
  AppendTeam(state, body);
  SortTeamList(state.teams);
  RunMultiplayerDungeon(session);
}

void OnMultipleMissionNotifyUpdateMemberNumber(SessionContext& session, const Json& body) {
  if (body.Size() < 2 || !PositionsReadAsNumbers(body, {0, 1})) return;
  const int32_t teamId = body.At(0).AsInt32();
  const int32_t members = body.At(1).AsInt32();
  // A change in the player's own team refreshes the team info, whose handler may start the fight
  // when the player leads.
  if (teamId == State(session).teamId) {
    const SessionWatch watch;
    RequestMultipleMissionGetPlayerTeamInfo(session);
    if (watch.Ended()) return;
  }
  for (MultiplayerTeamEntry& team : State(session).teams) {
    if (team.teamId == teamId) team.members = members;
  }
}

void OnMultipleMissionOpenMultipleMission(SessionContext& session, const Json& body) {
  constexpr std::size_t kOpenValues = 3;
  if (body.Size() < kOpenValues) return;
  MultiplayerState& state = State(session);
  // The lists are rebuilt from scratch on every hall reply.
  state.teams.clear();
  state.dungeons.clear();
  // The decoder gives one list per reply: the teams and the dungeon pairs
  // both stand under element 0.
  const Json entries = body.At(0);
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    // Entries of ten or more values are teams and entries of exactly two are dungeon pairs; any
    // other size is ignored.
    if (entry.Size() >= kTeamRecordValues) {
      AppendTeam(state, entry);
    } else if (entry.Size() == kDungeonPairValues) {
      AddDungeon(state, entry);
    }
  }
  // The hall counts as open when either element 0 or element 1 holds anything; only then is the
  // team list sorted.
  if (entries.Size() > 0 || body.At(1).Size() > 0) {
    SortTeamList(state.teams);
    AppendLog(session, "[魔王]打开副本成功");
    state.opened = 1;
  } else {
    AppendLog(session, "[魔王]打开副本失败");
    state.opened = 0;
  }
}

void DispatchMultipleMissionReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kMultipleMissionActions, session, actionName, body);
}

}  // namespace yz
