#pragma once
// Hero missions, the game's elite missions grouped by town: each town's
// list, the server's sweep of a town's open missions, its reports, and the
// module's reply dispatcher.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine: from the user's start town on, sweeps the first
// town that still has a sweepable mission; marks the day done on a mission
// not open yet or when no town is left.
void RunHeroMissions(SessionContext& session);

// The towns whose town key (Towns column 3) lies in 4..50, in the order of
// the game database's Towns table.
std::vector<int32_t> ListHeroMissionTowns();

// Requests of Mod_HeroMission_Base; 1 once sent (also when the wait ran
// out), 0 when nothing went out.
int RequestHeroMissionGetHeroMissionList(SessionContext& session, int32_t townId);
int RequestHeroMissionStartPractice(SessionContext& session, int32_t townId, int32_t sellDrops);
int RequestHeroMissionQuickly(SessionContext& session);
int RequestHeroMissionStopPractice(SessionContext& session);

void DispatchHeroMissionReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnHeroMissionGetHeroMissionList(SessionContext& session, const Json& body);
void OnHeroMissionNotify(SessionContext& session, const Json& body);
void OnHeroMissionStartPractice(SessionContext& session, const Json& body);
void OnHeroMissionGetContinuePracticeInfo(SessionContext& session, const Json& body);
void OnHeroMissionQuickly(SessionContext& session, const Json& body);

// Registers the routine and the module's dispatcher.
void RegisterHeroMissions();

}  // namespace yz
