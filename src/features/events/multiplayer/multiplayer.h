#pragma once
// The multi-player dungeon (魔王): while its daily window runs, the player
// joins an open team of another player or, when allowed, creates one; the
// leader starts the fight. The module's replies and pushes keep
// MultiplayerState current and send the follow-up requests the exchange
// needs.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace yz {

struct SessionContext;
struct MultiplayerTeamEntry;

// The scheduler's routine; the new-team push runs it as well.
void RunMultiplayerDungeon(SessionContext& session);
// Sends a join for the first open, not full team whose leader the player
// has not left on time-out; true when a join went out.
bool JoinOpenTeam(SessionContext& session);
bool IsLeftLeader(const SessionContext& session, int32_t teamId);
// Drops closed and full teams from the list.
void PruneTeamList(SessionContext& session);
// Orders the teams by dungeon id, highest first, keeping the order of equal
// ids.
void SortTeamList(std::vector<MultiplayerTeamEntry>& teams);

// Each waits up to its budget (3 s, or 1 s for exit and leave) and returns 1
// once sent, 0 when nothing went out. Closing the hall does not wait for its
// reply: it pauses half a second and returns 1.
int RequestMultipleMissionCloseMultipleMission(SessionContext& session);
int RequestMultipleMissionGetMultipleMissionStatus(SessionContext& session);
int RequestMultipleMissionOpenMultipleMission(SessionContext& session);
int RequestMultipleMissionCheckIsCanChallenge(SessionContext& session);
int RequestMultipleMissionGetPlayerCdTime(SessionContext& session);
int RequestMultipleMissionGetPlayerTeamInfo(SessionContext& session);
int RequestMultipleMissionJoinMultipleMissionTeam(SessionContext& session, int32_t teamId);
int RequestMultipleMissionCreateMultipleMissionTeam(SessionContext& session, int32_t dungeonId);
int RequestMultipleMissionFightMultipleMission(SessionContext& session);
int RequestMultipleMissionExitMultipleMissionTeam(SessionContext& session);
int RequestMultipleMissionLeaveMultipleMissionWar(SessionContext& session, int32_t teamId);
int RequestMultipleMissionGetWarResult(SessionContext& session);

// Reply dispatcher of Mod_MultipleMission_Base and its handlers.
void DispatchMultipleMissionReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnMultipleMissionCheckIsCanChallenge(SessionContext& session, const Json& body);
void OnMultipleMissionCreateMultipleMissionTeam(SessionContext& session, const Json& body);
void OnMultipleMissionFightMultipleMission(SessionContext& session, const Json& body);
void OnMultipleMissionGetMultipleMissionStatus(SessionContext& session, const Json& body);
void OnMultipleMissionGetPlayerCdTime(SessionContext& session, const Json& body);
void OnMultipleMissionGetPlayerTeamInfo(SessionContext& session, const Json& body);
void OnMultipleMissionGetWarResult(SessionContext& session, const Json& body);
void OnMultipleMissionJoinMultipleMissionTeam(SessionContext& session, const Json& body);
void OnMultipleMissionLeaveMultipleMissionWar(SessionContext& session, const Json& body);
void OnMultipleMissionNotify(SessionContext& session, const Json& body);
void OnMultipleMissionNotifyDropTeam(SessionContext& session, const Json& body);
void OnMultipleMissionNotifyNewTeam(SessionContext& session, const Json& body);
void OnMultipleMissionNotifyUpdateMemberNumber(SessionContext& session, const Json& body);
void OnMultipleMissionOpenMultipleMission(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterMultiplayerDungeon();

}  // namespace yz
