#pragma once
// Reply dispatchers of the player and town modules and their registration.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Mod_Player_Base: hands the body to the handler of the action; other
// actions are dropped. The router redraws the status panel afterwards.
void DispatchPlayerReply(SessionContext& session, const std::string& actionName, const Json& body);
// Mod_Town_Base.
void DispatchTownReply(SessionContext& session, const std::string& actionName, const Json& body);

// Registers both dispatchers with the router.
void RegisterPlayerModule();

}  // namespace yz
