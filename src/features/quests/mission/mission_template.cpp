// Mission templates from the asset server, cached for the program's run, and
// monster names from the game database.

#include "features/quests/mission/mission.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "session/gamedb/game_database.h"
#include "session/globals.h"
#include "session/http.h"

namespace yz {
namespace {

constexpr int kTemplateTimeoutSeconds = 10;

// The path is read from WebSet.ini on each call, and an empty string is the default.
std::string MissionTemplateTreePath() {
  return ReadIniString(RunPath(kWebSetFile), kGameDataSection, kMissionTemplateTreePathKey, "");
}

std::string MissionTemplateUrl(const SessionContext& session, const std::string& key) {
  const LoginParameters& login = session.connection.loginParams;
  // With a client version, the URL is clientUrl plus the ini path plus the id plus ".txt". Without
  // one, mission 1203 gives the database base URL plus "assets/templet/mission/1203.txt".
  if (!login.curVer.empty()) return login.clientUrl + MissionTemplateTreePath() + key + ".txt";
  return G().gameDatabase.gameDataBaseUrl + "assets/templet/mission/" + key + ".txt";
}

bool HasScenes(const Json& missionTemplate) {
  const Json scenes = missionTemplate.Get("scenes");
  return scenes.IsArray() && scenes.Size() > 0;
}

}  // namespace

Json LoadMissionTemplate(SessionContext& session, int32_t missionId) {
  const std::string key = std::to_string(missionId);
  // A hit keyed by the decimal id returns without any HTTP request.
  if (const Json cached = G().gameDatabase.missionTemplateCache.Get(key); !cached.IsEmpty()) return cached;

  std::string text = HttpRequest(MissionTemplateUrl(session, key), "GET", "", kTemplateTimeoutSeconds);
  // An empty response, as when the request fails, parses as an empty object, so callers always get
  // an object.
  if (text.empty()) text = "{}";
  Json parsed = Json::Parse(text);
  if (!parsed.IsObject()) parsed = Json::Object();
  // A template without scenes is not stored, so a later call asks the server again.
  if (HasScenes(parsed)) {
    Json& cache = G().gameDatabase.missionTemplateCache;
    if (!cache.IsObject()) cache = Json::Object();
    cache.Set(key, parsed);
  }
  return parsed;
}

std::string GetMonsterName(int32_t monsterId) {
  std::string name;
  bool found = false;
  // The flag keeps the first matching row's name. Later rows with the same id are skipped.
  G().gameDatabase.Table("Monsters").ForEachMember([&](std::string_view, const Json& row) {
    // Taken as an integer: an id written as text matches too.
    if (found || row.At(0).AsInt32() != monsterId) return;
    found = true;
    name = row.At(1).IsString() ? row.At(1).AsString() : std::string();
  });
  return name;
}

}  // namespace yz
