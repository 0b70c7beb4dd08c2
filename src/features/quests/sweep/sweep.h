#pragma once
// Main-line dungeon sweeps: the server fights a dungeon's rounds by itself
// once a sweep is started and pushes reports while it runs. SessionFlags.busy
// tells the other routines that a sweep is under way, and the warCooldown
// slot carries the sweep's time left.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine: starts a sweep of the highest passed main-line
// mission (or the chosen one) with the power above the user's reserve.
void RunMainLineSweep(SessionContext& session);

// The last passed mission of the player's highest town, after asking that
// town's sections; 0 when none is passed.
int32_t FindHighestMission(SessionContext& session);

// Requests of Mod_MissionPractice_Base; 1 once sent (also when the wait ran
// out), 0 when nothing went out.
int RequestMissionPracticeGetPracticeInfo(SessionContext& session, int32_t missionId);
int RequestMissionPracticeStartPractice(SessionContext& session, int32_t missionId, int32_t amount, int32_t sellDrops);
int RequestMissionPracticeQuickly(SessionContext& session, int32_t value = 0);
int RequestMissionPracticeStopPractice(SessionContext& session);

void DispatchMissionPracticeReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnMissionPracticeGetContinuePracticeInfo(SessionContext& session, const Json& body);
void OnMissionPracticeGetPracticeInfo(SessionContext& session, const Json& body);
void OnMissionPracticeGetState(SessionContext& session, const Json& body);
void OnMissionPracticeNotify(SessionContext& session, const Json& body);
void OnMissionPracticeQuickly(SessionContext& session, const Json& body);
void OnMissionPracticeStartPractice(SessionContext& session, const Json& body);

// The notice that a player's sweep started (1) or ended (0); a row of the
// notify module's table. The end of the player's own sweep is followed by
// the stop request.
void OnNotifyNotifyPlayerMissionPracticeStatus(SessionContext& session, const Json& body);

// Registers the routine and the module's dispatcher.
void RegisterMainLineSweep();

}  // namespace yz
