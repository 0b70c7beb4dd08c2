// The hero-mission module's requests, its one table of replies, and the
// list of one town's hero missions.

#include <vector>

#include "features/quests/heromission/hero_mission.h"
#include "session/connection/request_rows.h"
#include "session/globals.h"
#include "session/player/reply_reading.h"
#include "session/registry.h"

namespace yz {
namespace {

// The list reply must hold four elements, though only element 0, the entry list, is read.
constexpr std::size_t kListReplyElements = 4;

// Each enumerator indexes its row below, so the two must stay in the same order; the third value
// of a row is its wait budget in seconds (3, 3, 2 and 1).
enum class HeroRequest { MissionList, StartPractice, Quickly, StopPractice };
// In the order of HeroRequest.
constexpr RequestRow kHeroMissionRequests[] = {
    {"Mod_HeroMission_Base", "get_hero_mission_list", 3},
    {"Mod_HeroMission_Base", "start_practice", 3},
    {"Mod_HeroMission_Base", "quickly", 2},
    {"Mod_HeroMission_Base", "stop_practice", 1},
};

// Maps the module's action names to their handlers; the notify and continue-practice pushes come
// through the same table as the replies.
constexpr ActionRow kHeroMissionActions[] = {
    {"get_hero_mission_list", OnHeroMissionGetHeroMissionList},
    {"notify", OnHeroMissionNotify},
    {"start_practice", OnHeroMissionStartPractice},
    {"get_continue_practice_info", OnHeroMissionGetContinuePracticeInfo},
    {"quickly", OnHeroMissionQuickly},
};

}  // namespace

int RequestHeroMissionGetHeroMissionList(SessionContext& session, int32_t townId) {
  return SendRequestRow(session, kHeroMissionRequests, HeroRequest::MissionList, ArgumentText().Number(townId));
}

// RunHeroMissions passes 1 for sellDrops when the user asked to sell drops, and 0 otherwise.
int RequestHeroMissionStartPractice(SessionContext& session, int32_t townId, int32_t sellDrops) {
  return SendRequestRow(session, kHeroMissionRequests, HeroRequest::StartPractice,
                        ArgumentText().Number(townId).Number(sellDrops));
}

// Quickly and stop carry no arguments.
int RequestHeroMissionQuickly(SessionContext& session) {
  return SendRequestRow(session, kHeroMissionRequests, HeroRequest::Quickly);
}

int RequestHeroMissionStopPractice(SessionContext& session) {
  return SendRequestRow(session, kHeroMissionRequests, HeroRequest::StopPractice);
}

void DispatchHeroMissionReply(SessionContext& session, const std::string& actionName, const Json& body) {
  DispatchByAction(kHeroMissionActions, session, actionName, body);
}

void OnHeroMissionGetHeroMissionList(SessionContext& session, const Json& body) {
  // Element 0 must be an array of entries; otherwise the stored list stays as it was.
  if (body.Size() < kListReplyElements || !body.At(0).IsArray()) return;
  const Json entries = body.At(0);
  std::vector<HeroMissionEntry> missions;
  missions.reserve(entries.Size());
  for (std::size_t i = 0; i < entries.Size(); ++i) {
    const Json entry = entries.At(i);
    // One malformed entry drops the whole reply, so the list SweepTown emptied before asking stays
    // empty and the town counts as Unknown, which ends the walk.
    if (!entry.IsArray() || !PositionsReadAsNumbers(entry, {0, 1, 2, 3})) return;
    // The entry's positions 0 to 3 fill HeroMissionEntry's four fields in declaration order.
    missions.push_back({entry.At(0).AsInt32(), entry.At(1).AsInt32(), entry.At(2).AsInt32(), entry.At(3).AsInt32()});
  }
  // Replaces the list that SweepTown copies once its request's wait returns.
  session.runState.heroMissionList = std::move(missions);
}

// Registers both the dispatcher and the routine, so mission replies are handled only after this
// call.
void RegisterHeroMissions() {
  RegisterReplyDispatcher("Mod_HeroMission_Base", DispatchHeroMissionReply);
  RegisterRoutine("RunHeroMissions", RunHeroMissions);
}

}  // namespace yz
