#pragma once
// Worship of Guan Gong (关公): incense once a pass while worships are left,
// of the kind the user chose as far as the player's VIP level allows.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunWorship(SessionContext& session);

// Waits up to 3 s; 1 once sent (also when the wait ran out), 0 when
// nothing went out.
int RequestWorshipMarsIncense(SessionContext& session, int32_t kind);

// Reply dispatcher of Mod_WorshipMars_Base and its handlers.
void DispatchWorshipMarsReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnWorshipMarsGetBlessingTimesAndExpAdd(SessionContext& session, const Json& body);
void OnWorshipMarsGetRemainIncenseTimes(SessionContext& session, const Json& body);
void OnWorshipMarsIncense(SessionContext& session, const Json& body);
void OnWorshipMarsMarsInfo(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterWorship();

}  // namespace yz
