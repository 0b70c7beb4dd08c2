/*
 * Creates and releases the one Globals record, replaces the session while bumping the generation
 * counter that SessionWatch compares against, looks up game tables by name and empties a session's
 * record lists. An installed session ends every watch made before it.
 */
#include "session/globals.h"

#include <memory>
#include <set>

#include "platform/ini.h"
#include "platform/pump.h"
#include "session/log.h"

namespace yz {

using detail::g_globals;

// Exact, case-sensitive match against kGameTableNames; an unknown name gives an empty Json.
Json GameDatabaseRecord::Table(std::string_view name) const {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) return tables[i];
  }
  return {};
}

void AllocateGlobals() {
  g_globals = std::make_unique<Globals>();
  g_globals->gameDatabase.missionTemplateCache = Json::Object();
  // A settings line that could not be read is named once per run (the
  // settings are read again on every login).
  SetIniLineWarning([reported = std::make_shared<std::set<std::string>>()](const std::string& path, int lineNumber) {
    // The key is "path:line"; a failed insert means that line was already logged this run.
    if (!reported->insert(path + ":" + std::to_string(lineNumber)).second) return;
    AppendLog(G().session, OneLogLineText("[系统]设置文件" + path + "第" + std::to_string(lineNumber) +
                                          "行不是可读的文字，已跳过，保存时原样保留"));
  });
}

void ReleaseGlobals() { g_globals.reset(); }

void InstallSession(SessionContext fresh) {
  Globals& globals = G();
  globals.session = std::move(fresh);
  // Every SessionWatch taken before this point now reports Ended().
  ++globals.sessionGeneration;
}

// The lists end up truly empty, not holding the single zeroed element of a blank session.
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

SessionWatch::SessionWatch() : generation_(G().sessionGeneration) {}

bool SessionWatch::Ended() const { return G().sessionGeneration != generation_ || IsQuitting(); }

}  // namespace yz
