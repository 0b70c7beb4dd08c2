#pragma once
// Formation switching: before an activity fights, the formation that the
// user planned for it goes up — which role stands at each of the nine
// positions and which main-role skill is in use. The formation in force on
// the server is read with the deployment list request and kept in the run
// state as the live formation.
//
// A plan (settings "阵型设置", keyed "1" .. "13") is a JSON array: enabled,
// formation id, the role at positions 1..9 (0 = take down, below 0 = leave
// alone) and, optionally, the main-role skill. Plan 1 is the default that
// stands in for every absent or disabled plan.
//
// The live formation holds:
//   "GridList": position (text) -> role id, as the list reply gives them;
//   "PlayList": the reply's role entries, each as received (the role's id
//               first, its name fifth);
//   "Default":  the id of the formation in force, and under that id (text)
//               position (text) -> [position, role id]. The reply names no
//               formation id, so the formation in force is kept as 0.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/json.h"

namespace yz {

struct SessionContext;

inline constexpr int kDefaultFormationPlan = 1;
inline constexpr int kFormationPositions = 9;
// A plan's elements: enabled, formation id and the nine roles; the skill,
// when planned, follows them.
inline constexpr std::size_t kPlanElements = 11;
inline constexpr std::size_t kPlanSkillElement = 11;
// The live formation's member naming the formation in force.
inline constexpr const char* kLiveFormationInForce = "Default";
// Skills at or below this id are the ones every main role has.
inline constexpr int32_t kLowestPlannedSkill = 163;

// Puts up plan planNumber (or plan 1 in its place). Nothing happens with
// switching off, without a usable plan, when the plan is already up, or
// while another switch runs (a timer inside this one's waits).
void SwitchFormation(SessionContext& session, int planNumber);

// Whether SwitchFormation would put plan up: all eleven elements, and
// numbers where the formation id, the roles and the skill belong. The
// settings window's OK asks the same question of the default plan.
bool FormationPlanUsable(const Json& plan);
// The plan that SwitchFormation would put up for planNumber, or 0 when none
// is usable.
int ChosenFormationPlan(const Json& plans, int planNumber);

// The deployment module's requests; each waits up to 3 s for its reply and
// returns 1 once sent, 0 when it could not be sent.
int RequestSuperDeploySuperDeployList(SessionContext& session);
int RequestSuperDeployDownDeploy(SessionContext& session, int32_t position);
int RequestSuperDeployUpDeploy(SessionContext& session, int32_t roleId, int32_t position);
int RequestLibraryGetLibraryInfo(SessionContext& session);
// The skill counts as in use once the request went out: the server's answer
// to it is not read.
int RequestLibraryUseStuntSkill(SessionContext& session, int32_t skillId);

// Reply dispatcher of Mod_SuperDeploy_Base.
void DispatchSuperDeployReply(SessionContext& session, const std::string& actionName, const Json& body);
void OnSuperDeploySuperDeployList(SessionContext& session, const Json& body);
void OnSuperDeployUpDeploy(SessionContext& session, const Json& body);
void OnSuperDeployDownDeploy(SessionContext& session, const Json& body);
void OnSuperDeployDeployResearchAndFirstAttack(SessionContext& session, const Json& body);

// Lookups in the live formation; absent entries read as 0 or "".
Json LiveRoleEntry(const Json& live, int32_t roleId);
int32_t LiveRoleAt(const Json& live, int position);
std::string LiveRoleName(const Json& roleEntry);

// Registers the dispatcher, the post-login list request and the settings
// window's list request.
void RegisterFormation();

}  // namespace yz
