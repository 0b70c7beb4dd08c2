#pragma once
// Hero missions, the game's elite missions grouped by town: the list of one
// town's hero missions and the module's reply dispatcher.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// get_hero_mission_list of a town; waits up to 3 s; 1 once sent, 0 when
// nothing went out.
int RequestHeroMissionGetHeroMissionList(SessionContext& session, int32_t townId);

void DispatchHeroMissionReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnHeroMissionGetHeroMissionList(SessionContext& session, const Json& body);

void RegisterHeroMissions();

}  // namespace yz
