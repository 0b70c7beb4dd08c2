// Requests of the mission module, each waiting up to 3 s, and the module's
// registration.

#include "engine/settings_window/editor_requests.h"
#include "features/quests/mission/mission.h"
#include "session/connection/request_wait.h"
#include "session/registry.h"

namespace yz {
namespace {

constexpr const char* kMissionModule = "Mod_Mission_Base";
constexpr int32_t kMissionWaitSeconds = 3;

}  // namespace

int RequestMissionEnterMission(SessionContext& session, int32_t missionId) {
  return RequestNumbers(session, kMissionModule, "enter_mission", kMissionWaitSeconds, {missionId});
}

int RequestMissionFightMonster(SessionContext& session, int32_t targetId) {
  return RequestNumbers(session, kMissionModule, "fight_monster", kMissionWaitSeconds, {targetId, 0});
}

int RequestMissionRankMission(SessionContext& session) {
  return RequestNumbers(session, kMissionModule, "rank_mission", kMissionWaitSeconds);
}

int RequestMissionOpenBox(SessionContext& session) {
  return RequestNumbers(session, kMissionModule, "open_box", kMissionWaitSeconds);
}

int RequestMissionPickupAward(SessionContext& session) {
  return RequestNumbers(session, kMissionModule, "pickup_award", kMissionWaitSeconds);
}

int RequestMissionGetSections(SessionContext& session, int32_t townId) {
  return RequestNumbers(session, kMissionModule, "get_sections", kMissionWaitSeconds, {townId});
}

void RegisterMissions() {
  RegisterReplyDispatcher("Mod_Mission_Base", DispatchMissionReply);
  TheEditorRequests().missionSections = RequestMissionGetSections;
}

}  // namespace yz
