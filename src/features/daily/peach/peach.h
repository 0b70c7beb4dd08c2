#pragma once
// Peach picking (仙桃): one peach a pass, past the reserve the user keeps,
// once the peach cooldown has run out, with the formation planned for it.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The formation plan put up before a pick.
inline constexpr int kPeachFormationPlan = 9;

// The scheduler's routine.
void RunPeachPicking(SessionContext& session);

// Each waits up to 3 s; 1 once sent (also when the wait ran out), 0 when
// nothing went out.
int RequestGetPeachPeachInfo(SessionContext& session);
int RequestGetPeachPlayerInfo(SessionContext& session);
int RequestGetPeachGetPeach(SessionContext& session);

// Reply dispatcher of Mod_GetPeach_Base and its handlers.
void DispatchGetPeachReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnGetPeachGetPeach(SessionContext& session, const Json& body);
void OnGetPeachPeachInfo(SessionContext& session, const Json& body);
void OnGetPeachPlayerInfo(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterPeachPicking();

}  // namespace yz
