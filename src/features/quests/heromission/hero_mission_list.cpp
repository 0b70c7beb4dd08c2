// The hero-mission list of one town.

#include <vector>

#include "features/quests/heromission/hero_mission.h"
#include "session/connection/request_wait.h"
#include "session/globals.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

constexpr std::size_t kListReplyElements = 4;
constexpr int32_t kHeroMissionWaitSeconds = 3;

constexpr ActionRow kHeroMissionActions[] = {
    {"get_hero_mission_list", OnHeroMissionGetHeroMissionList},
};

}  // namespace

int RequestHeroMissionGetHeroMissionList(SessionContext& session, int32_t townId) {
  return RequestNumbers(session, "Mod_HeroMission_Base", "get_hero_mission_list", kHeroMissionWaitSeconds, {townId});
}

void DispatchHeroMissionReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kHeroMissionActions, session, actionName, body);
}

void OnHeroMissionGetHeroMissionList(SessionContext& session, const Json& body) {
  if (body.Size() < kListReplyElements || !body.At(0).IsArray()) return;
  const Json entries = body.At(0);
  std::vector<HeroMissionEntry> missions;
  missions.reserve(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    if (!entry.IsArray() || !PositionsReadAsNumbers(entry, {0, 1, 2, 3})) return;
    missions.push_back({entry.At(0).AsInt32(), entry.At(1).AsInt32(), entry.At(2).AsInt32(), entry.At(3).AsInt32()});
  }
  session.runState.heroMissionList = std::move(missions);
}

void RegisterHeroMissions() { RegisterReplyDispatcher("Mod_HeroMission_Base", DispatchHeroMissionReply); }

}  // namespace yz
