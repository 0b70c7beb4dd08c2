// The multi-player dungeon's routine: opens the team hall while the event's
// window runs, puts up the event's formation, joins an open team or creates
// one, and closes the hall when the window is over or nothing is left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/formation.h"
#include "features/events/multiplayer/multiplayer.h"
#include "platform/clock.h"
#include "platform/pump.h"
#include "session/connection/activity_guard.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/reply_records.h"

namespace yz {
namespace {

constexpr int kFormationPlan = 4;
constexpr int kLastHour = 20;  // the event is over from 20:00 local time
constexpr int64_t kWindowSeconds = 3600;
constexpr int64_t kStartGraceSeconds = 120;
constexpr int64_t kLateInWindowSeconds = 600;
constexpr int kJoinRounds = 5;
constexpr int kJoinPauseMs = 1000;

// The new-team push runs the routine from inside its own waits; a second
// pass would work on the same record while the first one still reads it.
bool g_dungeonRunning = false;

MultiplayerState& State(SessionContext& session) { return session.runState.multiplayerState; }
int32_t& Wait(SessionContext& session) { return session.countdowns[multiMissionWait]; }
int64_t SinceStart(const SessionContext& session) {
  return int64_t{session.connection.serverTime} - session.runState.multiplayerState.startTime;
}

std::string DungeonName(int32_t dungeonId) {
  return ReplyText(G().gameDatabase.Table("Multiples").Get(std::to_string(dungeonId)).At(1));
}

// Leaves the hall and any team; the daily routines may run again.
void CloseHall(SessionContext& session, int32_t wait) {
  MultiplayerState& state = State(session);
  state.opened = 0;
  state.inTeam = 0;
  state.teamId = 0;
  session.flags.inTimedEvent = 0;
  state.formationChecked = 0;
  Wait(session) = wait;
  RequestMultipleMissionCloseMultipleMission(session);
}

// The outcome of the join rounds.
enum class Rounds { Done, Stop };

Rounds JoinRounds(SessionContext& session, const SessionWatch& watch) {
  State(session).canChallenge = 1;
  for (int round = 0; round < kJoinRounds && State(session).inTeam == 0; ++round) {
    if (Wait(session) == -1) return Rounds::Stop;
    if (State(session).canChallenge == 0 || SinceStart(session) > kWindowSeconds) {
      AppendLog(session, "[魔王]副本结束了");
      CloseHall(session, 1800);
      return Rounds::Stop;
    }
    JoinOpenTeam(session);
    if (watch.Ended()) return Rounds::Stop;
    PruneTeamList(session);
    if (session.settings.multiMissionOwnTeam && State(session).inTeam == 0) break;
    WaitPumping(kJoinPauseMs);
    if (watch.Ended()) return Rounds::Stop;
  }
  return Rounds::Done;
}

// The first dungeon offered more than once; nullopt when there is none.
std::optional<int32_t> DungeonToCreate(const MultiplayerState& state) {
  for (const MultiplayerDungeonEntry& dungeon : state.dungeons) {
    if (dungeon.repeatCount >= 1) return dungeon.dungeonId;
  }
  return std::nullopt;
}

bool AnyDungeonLeft(const MultiplayerState& state) {
  for (const MultiplayerDungeonEntry& dungeon : state.dungeons) {
    if (dungeon.repeatCount > 1) return true;
  }
  return false;
}

// Nothing to join or create: when the server has nothing left to fight,
// the hall is closed until the window's end or for half an hour.
void FinishWhenAllDone(SessionContext& session, const SessionWatch& watch) {
  RequestMultipleMissionCheckIsCanChallenge(session);
  if (watch.Ended() || State(session).canChallenge != 0) return;
  AppendLog(session, "[魔王]副本已经全部打完");
  int32_t wait = Wait(session);
  if (SinceStart(session) > kLateInWindowSeconds) {
    wait = static_cast<int32_t>(int64_t{State(session).endTime} - session.connection.serverTime + 60);
  }
  if (wait <= 60) wait = 1800;
  CloseHall(session, wait);
}

// Steps from the open hall on; the caller has checked the window.
void PlayInHall(SessionContext& session, const SessionWatch& watch) {
  MultiplayerState& state = State(session);
  if (state.formationChecked == 0) {
    state.formationChecked = 1;
    AppendLog(session, "[魔王]检查是否需要换阵");
    SwitchFormation(session, kFormationPlan);
    if (watch.Ended()) return;
    AppendLog(session, "[魔王]检查换阵结束");
  }
  session.flags.inTimedEvent = 1;
  if (State(session).inTeam == 1) {
    // The reply makes a leading player start the fight.
    RequestMultipleMissionGetPlayerTeamInfo(session);
    if (watch.Ended()) return;
    Wait(session) = State(session).inTeam == 1 ? 10 : 5;
    return;
  }
  if (State(session).opened == 0) return;  // a reply inside the wait closed the hall

  RequestMultipleMissionCheckIsCanChallenge(session);
  if (watch.Ended()) return;
  if (State(session).canChallenge == 0) {
    const int64_t since = SinceStart(session);
    if (since > 0 && since < kStartGraceSeconds) {
      Wait(session) = 30;
      return;
    }
    AppendLog(session, "[魔王]关闭副本，无副本可进");
    CloseHall(session, 1800);
    if (watch.Ended()) return;
    const int32_t now = session.connection.serverTime;
    if (State(session).endTime < now) {
      Wait(session) = 600;
    } else if (State(session).startTime < now) {
      Wait(session) = 3600;
    }
    return;
  }

  RequestMultipleMissionGetPlayerCdTime(session);
  if (watch.Ended() || Wait(session) != 0) return;
  Wait(session) = 30;
  RequestMultipleMissionGetPlayerTeamInfo(session);
  if (watch.Ended()) return;
  if (State(session).inTeam == 0 && JoinRounds(session, watch) == Rounds::Stop) return;

  if (State(session).inTeam != 1) {
    if (session.settings.multiMissionOwnTeam) {
      Wait(session) = 5;
      if (const std::optional<int32_t> dungeonId = DungeonToCreate(State(session))) {
        AppendLog(session, "[魔王]创建副本【" + DungeonName(*dungeonId) + "】");
        RequestMultipleMissionCreateMultipleMissionTeam(session, *dungeonId);
        return;
      }
    }
    if (AnyDungeonLeft(State(session))) return;
    FinishWhenAllDone(session, watch);
    if (watch.Ended()) return;
  }
  if (State(session).canChallenge == 1 && State(session).inTeam == 0) Wait(session) = 5;
}

}  // namespace

bool IsLeftLeader(const SessionContext& session, int32_t teamId) {
  for (const int32_t leader : session.runState.multiplayerState.leftLeaders) {
    if (leader == teamId) return true;
  }
  return false;
}

void PruneTeamList(SessionContext& session) {
  std::vector<MultiplayerTeamEntry>& teams = State(session).teams;
  std::erase_if(teams, [](const MultiplayerTeamEntry& team) { return team.open != 1 || team.members == 3; });
}

bool JoinOpenTeam(SessionContext& session) {
  const std::vector<MultiplayerTeamEntry>& teams = State(session).teams;
  for (const MultiplayerTeamEntry& team : teams) {
    if (team.open != 1 || team.members > 2 || IsLeftLeader(session, team.teamId)) continue;
    const int32_t teamId = team.teamId;
    AppendLog(session, "[魔王]加入副本【" + DungeonName(team.dungeonId) + "】");
    const SessionWatch watch;
    RequestMultipleMissionJoinMultipleMissionTeam(session, teamId);
    // Remembered for the leave request and the pushes about the own team.
    if (!watch.Ended() && State(session).inTeam == 1) State(session).teamId = teamId;
    return true;
  }
  return false;
}

void RunMultiplayerDungeon(SessionContext& session) {
  if (g_dungeonRunning) return;
  if (!session.settings.autoMultiMission || Wait(session) != 0) return;
  const ActivityGuard running(g_dungeonRunning);
  const SessionWatch watch;
  MultiplayerState& state = State(session);

  if (CurrentClock().Local().hour >= kLastHour || SinceStart(session) > kWindowSeconds) {
    state.canChallenge = 0;
    state.opened = 0;
    state.inTeam = 0;
    state.teamId = 0;
    state.formationChecked = 0;
    Wait(session) = -1;
    RequestMultipleMissionCloseMultipleMission(session);
    if (watch.Ended()) return;
    AppendLog(session, "[魔王]副本时间已过，关闭副本");
    return;
  }
  if (state.endTime < session.connection.serverTime || session.runState.eventPhase == 3) {
    Wait(session) = 10;
    AppendLog(session, "[魔王]副本状态异常，重新检查");
    RequestMultipleMissionGetMultipleMissionStatus(session);
    return;
  }
  Wait(session) = 30;
  if (state.opened == 0) {
    AppendLog(session, "[魔王]打开副本");
    RequestMultipleMissionOpenMultipleMission(session);
    if (watch.Ended()) return;
    if (State(session).opened == 0) {
      AppendLog(session, "[魔王]打开副本失败");
      Wait(session) = 3;
      return;
    }
  }
  PlayInHall(session, watch);
}

}  // namespace yz
