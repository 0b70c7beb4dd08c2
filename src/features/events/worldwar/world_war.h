#pragma once
// The world war has no automation: its replies, which only a downloaded
// protocol description can decode, are taken in and change nothing.

#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// Reply dispatcher of Mod_WorldWar_Base; only "apply" has a handler.
void DispatchWorldWarReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnWorldWarApply(SessionContext& session, const Json& body);

void RegisterWorldWar();

}  // namespace yz
