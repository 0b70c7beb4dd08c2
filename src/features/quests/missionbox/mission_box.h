#pragma once
// Sweep boxes: the server reports the award of an opened box and, when
// asked, the box state. Nothing here asks for an award. The program's own
// protocol description does not name the module, so this runs only under a
// downloaded description that does.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// get_state; waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestMissionBoxGetState(SessionContext& session);

void DispatchMissionBoxReply(SessionContext& session, const std::string& actionName, const Json& body);
// Keeps the box state in DailyCounters.sweepBoxState.
void OnMissionBoxGetState(SessionContext& session, const Json& body);
// Logs the award by its kind; an award of status 1..5 asks the state again.
void OnMissionBoxGetAward(SessionContext& session, const Json& body);

void RegisterMissionBox();

}  // namespace yz
