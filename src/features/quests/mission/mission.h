#pragma once
// Story missions: fighting a whole mission monster by monster from its
// template, the templates themselves, the section lists and the mission
// module's replies.
//
// A template is the asset server's JSON object: "scenes" in fighting order,
// each with "monsters" in fighting order, each monster with "id" (the fight
// target) and "monster_id" (its kind, for its name).

#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

// The WebSet.ini key (section GameData) of the path under the game client's
// file base where templates lie when the page names a client version.
inline constexpr const char* kMissionTemplateTreePathKey = "missionTemplateTreePath";
// The fight-cooldown kind of story missions.
inline constexpr int32_t kMissionCooldownKind = 13;

// RunState.fightResult: what became of the last fight request.
enum class MissionFightResult : int32_t { None = 0, Fought = 1, Refused = 2 };

// Fights the mission: 1 when every monster was fought without a final
// refusal and the closing requests went out; 0 otherwise.
int FightMission(SessionContext& session, int32_t missionId);

// The mission's template from the run's cache or the asset server; an object
// without scenes when none could be had. Only templates with scenes are
// cached.
Json LoadMissionTemplate(SessionContext& session, int32_t missionId);

// Column 1 of the first Monsters row whose column 0 is the id; "" when none.
std::string GetMonsterName(int32_t monsterId);

// From the section list: 0 when it is empty, the wanted id when listed, else
// the last listed mission.
int32_t PickSectionMission(const SessionContext& session, int32_t missionId);

// Requests of Mod_Mission_Base; each waits up to 3 s and returns 1 once
// sent, 0 when nothing went out.
int RequestMissionEnterMission(SessionContext& session, int32_t missionId);
int RequestMissionFightMonster(SessionContext& session, int32_t targetId);
int RequestMissionRankMission(SessionContext& session);
int RequestMissionOpenBox(SessionContext& session);
int RequestMissionPickupAward(SessionContext& session);
int RequestMissionGetSections(SessionContext& session, int32_t townId);

void DispatchMissionReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnMissionGetSections(SessionContext& session, const Json& body);
void OnMissionEnterMission(SessionContext& session, const Json& body);
void OnMissionFightMonster(SessionContext& session, const Json& body);
void OnMissionRankMission(SessionContext& session, const Json& body);
void OnMissionOpenBox(SessionContext& session, const Json& body);
void OnMissionPickupAward(SessionContext& session, const Json& body);

// Registers the dispatcher and the settings window's section request.
void RegisterMissions();

}  // namespace yz
