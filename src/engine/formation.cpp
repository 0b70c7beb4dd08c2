#include "engine/formation.h"

#include <string>

#include "session/connection/activity_guard.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/status_codes.h"

namespace yz {
namespace {

constexpr std::size_t kEnabledElement = 0;
constexpr std::size_t kFormationIdElement = 1;
// The planting state of a role follows its fourteen listed values.
constexpr std::size_t kPlantingValue = 14;

// A switch waits for every request; a timer that asks for another switch
// inside those waits is turned away.
bool g_switching = false;

bool PlanEnabled(const Json& plan) {
  const Json enabled = plan.At(kEnabledElement);
  return enabled.IsBool() && enabled.AsBool();
}

int32_t PlannedRole(const Json& plan, int position) {
  return plan.At(static_cast<std::size_t>(position) + 1).AsInt32();
}

}  // namespace

bool FormationPlanUsable(const Json& plan) {
  // A plan with a text where a role belongs was not written by us.
  if (!plan.IsArray() || plan.Size() < kPlanElements) return false;
  for (std::size_t k = kFormationIdElement; k < kPlanElements; ++k) {
    if (!plan.At(k).IsNumber()) return false;
  }
  return plan.Size() == kPlanElements || plan.At(kPlanSkillElement).IsNumber();
}

int ChosenFormationPlan(const Json& plans, int planNumber) {
  const Json asked = plans.Get(std::to_string(planNumber));
  // Plan 1's own tick is not consulted: it is put up whenever it stands in.
  const bool askedUsable = FormationPlanUsable(asked) && (planNumber == kDefaultFormationPlan || PlanEnabled(asked));
  const int chosen = askedUsable ? planNumber : kDefaultFormationPlan;
  return FormationPlanUsable(plans.Get(std::to_string(chosen))) ? chosen : 0;
}

void SwitchFormation(SessionContext& session, int planNumber) {
  if (g_switching || !session.settings.autoFormation) return;
  const int chosen = ChosenFormationPlan(session.settings.formationPlans, planNumber);
  if (chosen == 0 || chosen == session.runState.currentFormationPlan) return;
  const ActivityGuard guard(g_switching);
  // The plan as it stands now; a later edit in the settings window does not
  // change a switch that has begun.
  const Json plan = session.settings.formationPlans.Get(std::to_string(chosen));
  // Every request waits; a login meanwhile brings another account, whose
  // formation is not ours to change, and after the quit nothing is sent,
  // logged or recorded.
  const SessionWatch watch;

  RequestSuperDeploySuperDeployList(session);
  for (int position = 1; position <= kFormationPositions; ++position) {
    if (watch.Ended()) return;
    if (PlannedRole(plan, position) != 0) continue;
    session.runState.lastActionOk = 0;
    RequestSuperDeployDownDeploy(session, position);
    if (watch.Ended()) return;
    if (session.runState.lastActionOk == 1) RequestSuperDeploySuperDeployList(session);
  }
  if (watch.Ended()) return;
  RequestSuperDeploySuperDeployList(session);

  for (int position = 1; position <= kFormationPositions; ++position) {
    if (watch.Ended()) return;
    const int32_t role = PlannedRole(plan, position);
    if (role < 1) {
      session.runState.lastActionOk = 0;
      continue;
    }
    // Read anew at every position: the list requests replace it.
    const Json live = session.runState.liveFormation;
    const Json entry = LiveRoleEntry(live, role);
    const std::string name = LiveRoleName(entry);
    if (ReplyNumberIs(entry.At(kPlantingValue), 1)) {
      AppendLog(session, name + "在种植，无法上阵");
      return;
    }
    if (LiveRoleAt(live, position) == role) continue;
    session.runState.lastActionOk = 0;
    AppendLog(session, name + "->位置" + std::to_string(position));
    RequestSuperDeployUpDeploy(session, role, position);
    if (watch.Ended()) return;
    if (session.runState.lastActionOk == 1) RequestSuperDeploySuperDeployList(session);
  }
  if (watch.Ended()) return;
  session.runState.currentFormationPlan = chosen;

  const int32_t skill = plan.At(kPlanSkillElement).AsInt32();
  if (skill <= kLowestPlannedSkill) return;
  RequestLibraryGetLibraryInfo(session);
  if (watch.Ended()) return;
  if (skill != session.runState.currentStuntSkill) RequestLibraryUseStuntSkill(session, skill);
}

}  // namespace yz
