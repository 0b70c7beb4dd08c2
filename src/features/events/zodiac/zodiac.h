#pragma once
// The zodiac (生肖): one fight per call while the cooldown allows and the
// player has not lost more often in a row than the user tolerates. The
// challenge reply counts the defeats, switches the zodiac off when the bag is
// full and asks the cooldown again when the time has not come.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The scheduler's routine.
void RunZodiac(SessionContext& session);

// Each waits up to 3 s; 1 once sent, 0 when nothing went out.
int RequestZodiacZodiacInfo(SessionContext& session);
int RequestZodiacChallenge(SessionContext& session);

// Reply dispatcher of Mod_Zodiac_Base and its handlers.
void DispatchZodiacReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnZodiacChallenge(SessionContext& session, const Json& body);
void OnZodiacZodiacInfo(SessionContext& session, const Json& body);

// Registers the routine and the dispatcher.
void RegisterZodiac();

}  // namespace yz
