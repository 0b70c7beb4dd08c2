/*
 * Registers a reply dispatcher for Mod_WorldWar_Base whose single action, apply, goes to a handler
 * that ignores the reply body.
 */
#include "features/events/worldwar/world_war.h"

#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

// DispatchWorldWarReply looks actions up by name in this single-row table.
constexpr ActionRow kWorldWarActions[] = {{"apply", OnWorldWarApply}};

}  // namespace

void OnWorldWarApply(SessionContext&, const Json&) {}

void DispatchWorldWarReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kWorldWarActions, session, actionName, body);
}

void RegisterWorldWar() { RegisterReplyDispatcher("Mod_WorldWar_Base", DispatchWorldWarReply); }

}  // namespace yz
