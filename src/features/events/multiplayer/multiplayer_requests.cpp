// The multi-player dungeon's request builders and its registration.

#include "features/events/multiplayer/multiplayer.h"
#include "platform/pump.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/registry.h"

namespace yz {
namespace {

// Each value's position is the index of its row in kMultipleMissionRequests, from Close at 0 to
// GetWarResult at 11, so a new request needs its value and its row at the same place in both
// lists.
enum class MultipleMissionRequest {
  Close,
  GetStatus,
  Open,
  CheckIsCanChallenge,
  GetPlayerCdTime,
  GetPlayerTeamInfo,
  Join,
  Create,
  Fight,
  Exit,
  LeaveWar,
  GetWarResult,
};
// In the order of MultipleMissionRequest.
constexpr RequestRow kMultipleMissionRequests[] = {
    {"Mod_MultipleMission_Base", "close_multiple_mission", 1},
    {"Mod_MultipleMission_Base", "get_multiple_mission_status", 3},
    {"Mod_MultipleMission_Base", "open_multiple_mission", 3},
    {"Mod_MultipleMission_Base", "check_is_can_challenge", 3},
    {"Mod_MultipleMission_Base", "get_player_cd_time", 3},
    {"Mod_MultipleMission_Base", "get_player_team_info", 3},
    {"Mod_MultipleMission_Base", "join_multiple_mission_team", 3},
    {"Mod_MultipleMission_Base", "create_multiple_mission_team", 3},
    {"Mod_MultipleMission_Base", "fight_multiple_mission", 3},
    {"Mod_MultipleMission_Base", "exit_multiple_mission_team", 1},
    {"Mod_MultipleMission_Base", "leave_multiple_mission_war", 1},
    {"Mod_MultipleMission_Base", "get_war_result", 3},
};

// The server answers the close late or not at all; the hall is taken as
// left after a short pause.
constexpr int kClosePauseMs = 500;
// The create request's second value, the same for every team.
constexpr int32_t kCreateTeamKind = 5;

// Picks the row for `which` and passes `arguments` (empty by default) to SendRequestRow, returning
// its result unchanged. Every builder below except the close goes through here.
int Send(SessionContext& session, MultipleMissionRequest which, const ArgumentText& arguments = {}) {
  return SendRequestRow(session, kMultipleMissionRequests, which, arguments);
}

}  // namespace

// The close does not use Send. It builds the awaited request itself from the row, with "[]" as its
// argument text and the row's 1 s budget, and ignores whether it went out.
int RequestMultipleMissionCloseMultipleMission(SessionContext& session) {
  // Reading the row by the enum's index keeps the module, action and budget in the one table that
  // the other requests use.
  const RequestRow& row = kMultipleMissionRequests[static_cast<std::size_t>(MultipleMissionRequest::Close)];
  SendAwaitedRequest(session, {row.module, row.action, "[]", row.budgetSeconds});
  // Sent or not, the routine's steps after a close count on this pause.
  WaitPumping(kClosePauseMs);
  // Always 1, so a caller cannot tell a sent close from one that never went out.
  return 1;
}

int RequestMultipleMissionGetMultipleMissionStatus(SessionContext& session) {
  return Send(session, MultipleMissionRequest::GetStatus);
}
int RequestMultipleMissionOpenMultipleMission(SessionContext& session) {
  return Send(session, MultipleMissionRequest::Open);
}
int RequestMultipleMissionCheckIsCanChallenge(SessionContext& session) {
  return Send(session, MultipleMissionRequest::CheckIsCanChallenge);
}
int RequestMultipleMissionGetPlayerCdTime(SessionContext& session) {
  return Send(session, MultipleMissionRequest::GetPlayerCdTime);
}
int RequestMultipleMissionGetPlayerTeamInfo(SessionContext& session) {
  return Send(session, MultipleMissionRequest::GetPlayerTeamInfo);
}
// The team id is the only argument; it is the same value that LeaveWar later carries.
int RequestMultipleMissionJoinMultipleMissionTeam(SessionContext& session, int32_t teamId) {
  return Send(session, MultipleMissionRequest::Join, ArgumentText().Number(teamId));
}
// Two numbers go out, the dungeon id first and then the fixed kind. For example, dungeon 12 sends
// 12 and 5.
int RequestMultipleMissionCreateMultipleMissionTeam(SessionContext& session, int32_t dungeonId) {
  return Send(session, MultipleMissionRequest::Create, ArgumentText().Number(dungeonId).Number(kCreateTeamKind));
}
int RequestMultipleMissionFightMultipleMission(SessionContext& session) {
  return Send(session, MultipleMissionRequest::Fight);
}
// Exit carries no arguments, unlike LeaveWar, which names the team.
int RequestMultipleMissionExitMultipleMissionTeam(SessionContext& session) {
  return Send(session, MultipleMissionRequest::Exit);
}
int RequestMultipleMissionLeaveMultipleMissionWar(SessionContext& session, int32_t teamId) {
  return Send(session, MultipleMissionRequest::LeaveWar, ArgumentText().Number(teamId));
}
int RequestMultipleMissionGetWarResult(SessionContext& session) {
  return Send(session, MultipleMissionRequest::GetWarResult);
}

// The dispatcher key matches the module name in every row of the table, so all of this feature's
// replies reach DispatchMultipleMissionReply. The routine is found by the name
// "RunMultiplayerDungeon".
void RegisterMultiplayerDungeon() {
  RegisterRoutine("RunMultiplayerDungeon", RunMultiplayerDungeon);
  RegisterReplyDispatcher("Mod_MultipleMission_Base", DispatchMultipleMissionReply);
}

}  // namespace yz
