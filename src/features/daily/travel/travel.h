#pragma once
// Travel events (仙旅奇缘): one event asked for per scheduler pass while the
// day has some left, answered from the question bank by the user's reward
// priorities, or with the first option when the bank does not know it.

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunTravelEvent(SessionContext& session);

// Each waits for its reply (3 s, the activity information 5 s); 1 once sent
// (also when the wait ran out), 0 when nothing went out.
int RequestTravelEventGetEventAndAnswer(SessionContext& session);
int RequestTravelEventGetActivityInfo(SessionContext& session);
int RequestTravelEventAnswerTravelEvent(SessionContext& session, int32_t eventId, int32_t optionId);

// Reply dispatcher of Mod_TravelEvent_Base and its handlers.
void DispatchTravelEventReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnTravelEventGetActivityInfo(SessionContext& session, const Json& body);
void OnTravelEventGetEventAndAnswer(SessionContext& session, const Json& body);
void OnTravelEventAnswerTravelEvent(SessionContext& session, const Json& body);

// Registers the routine, the dispatcher and the login request.
void RegisterTravelEvents();

}  // namespace yz
