#include "session/globals.h"

namespace yz {
namespace {
std::unique_ptr<Globals> g_globals;
}

Json GameDatabaseRecord::Table(std::string_view name) const {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) return tables[i];
  }
  return {};
}

Globals& G() {
  // Code that runs before start-up (tests, tools) still gets a blank set.
  if (!g_globals) AllocateGlobals();
  return *g_globals;
}

void AllocateGlobals() {
  g_globals = std::make_unique<Globals>();
  g_globals->gameDatabase.missionTemplateCache = Json::Object();
}

void ReleaseGlobals() { g_globals.reset(); }

void InstallSession(SessionContext fresh) {
  Globals& globals = G();
  globals.session = std::move(fresh);
  ++globals.sessionGeneration;
}

void ClearSessionLists(SessionContext& session) {
  session.roles.clear();
  session.bagItems.clear();
  session.warehouseItems.clear();
  session.equipmentItems.clear();
  session.researchEntries.clear();
  session.arenaOpponents.clear();
  session.farmlands.clear();
  session.friends.clear();
  session.quests.clear();
  session.receivableQuests.clear();
  session.partners.clear();
  session.farmRoles.clear();
}

}  // namespace yz
