// Requests of the mission module, each waiting up to 3 s, and the module's
// registration.

#include "engine/settings_window/editor_requests.h"
#include "features/quests/mission/mission.h"
#include "session/connection/request_rows.h"
#include "session/registry.h"

namespace yz {
namespace {

// Each enumerator picks its row of kMissionRequests by position, so the enum order and the row
// order must stay matched.
enum class MissionRequest { Enter, FightMonster, Rank, OpenBox, PickupAward, Sections };
// In the order of MissionRequest.
constexpr RequestRow kMissionRequests[] = {
    {"Mod_Mission_Base", "enter_mission", 3}, {"Mod_Mission_Base", "fight_monster", 3},
    {"Mod_Mission_Base", "rank_mission", 3},  {"Mod_Mission_Base", "open_box", 3},
    {"Mod_Mission_Base", "pickup_award", 3},  {"Mod_Mission_Base", "get_sections", 3},
};

}  // namespace

int RequestMissionEnterMission(SessionContext& session, int32_t missionId) {
  return SendRequestRow(session, kMissionRequests, MissionRequest::Enter, ArgumentText().Number(missionId));
}

int RequestMissionFightMonster(SessionContext& session, int32_t targetId) {
  // fight_monster sends the template's target id followed by a constant 0.
  return SendRequestRow(session, kMissionRequests, MissionRequest::FightMonster,
                        ArgumentText().Number(targetId).Number(0));
}

int RequestMissionRankMission(SessionContext& session) {
  return SendRequestRow(session, kMissionRequests, MissionRequest::Rank);
}

int RequestMissionOpenBox(SessionContext& session) {
  return SendRequestRow(session, kMissionRequests, MissionRequest::OpenBox);
}

int RequestMissionPickupAward(SessionContext& session) {
  return SendRequestRow(session, kMissionRequests, MissionRequest::PickupAward);
}

int RequestMissionGetSections(SessionContext& session, int32_t townId) {
  return SendRequestRow(session, kMissionRequests, MissionRequest::Sections, ArgumentText().Number(townId));
}

// Routes every Mod_Mission_Base reply to DispatchMissionReply.
void RegisterMissions() {
  RegisterReplyDispatcher("Mod_Mission_Base", DispatchMissionReply);
  // The settings window's section lookups go out through the same request as the material walk's.
  TheEditorRequests().missionSections = RequestMissionGetSections;
}

}  // namespace yz
