#pragma once
// Incense before Rulai (如来): the program sends nothing of it, but logs
// the outcome of an offering when its reply arrives.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Reply dispatcher of Mod_Rulai_Base and its handlers.
void DispatchRulaiReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnRulaiPlayerRulaiIncense(SessionContext& session, const Json& body);
void OnRulaiGetRulaiInfo(SessionContext& session, const Json& body);

// Registers the dispatcher.
void RegisterRulai();

}  // namespace yz
