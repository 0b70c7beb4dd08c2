#include "engine/settings_window/formation_plans.h"

#include <string>

#include "engine/settings_window/editor_requests.h"
#include "platform/pump.h"
#include "session/globals.h"

namespace yz {
namespace {

// The formation id a saved plan carries: its own when it had one, else the
// formation in force. The window has no control for it.
Json FormationIdFor(const Json& earlier, const SessionContext& session) {
  if (earlier.IsArray() && earlier.Size() >= kPlanElements) return Json::FromInt(earlier.At(1).AsInt32());
  return Json::FromInt(session.runState.liveFormation.Get(kLiveFormationInForce).AsInt32());
}

}  // namespace

Json FormationPlan(const Json& plans, int plan) { return plans.Get(std::to_string(plan)); }

bool PlanHasAllElements(const Json& plans, int plan) {
  const Json entry = FormationPlan(plans, plan);
  return entry.IsArray() && entry.Size() >= kPlanElements;
}

void StoreFormationPlan(SessionContext& session, int plan, bool enabled,
                        const std::array<int32_t, kFormationPositions>& roles) {
  AutoPlaySettings& settings = session.settings;
  if (!settings.formationPlans.IsObject()) settings.formationPlans = Json::Object();
  const std::string key = std::to_string(plan);
  const Json earlier = settings.formationPlans.Get(key);
  Json entry = Json::Array();
  entry.Append(Json::FromBool(enabled));
  entry.Append(FormationIdFor(earlier, session));
  for (const int32_t role : roles) entry.Append(Json::FromInt(role));
  // The skill has no control that names it by id; keep the one planned.
  if (earlier.IsArray() && earlier.Size() > kPlanSkillElement) entry.Append(earlier.At(kPlanSkillElement));
  settings.formationPlans.Set(key, entry);
}

bool BuildDefaultFormationPlan(SessionContext& session, const StepEnded& ended) {
  if (FormationPlanUsable(FormationPlan(session.settings.formationPlans, kDefaultFormationPlan))) return true;
  if (!session.runState.liveFormation.Has(kLiveFormationInForce)) {
    TheEditorRequests().superDeployList(session);
    // A login during the wait may have brought another account: its plans
    // are not this window's to fill.
    if (ended()) return false;
  }
  // Read again after the wait: the reply replaces the formation.
  const Json live = session.runState.liveFormation;
  const int32_t formationId = live.Get(kLiveFormationInForce).AsInt32();
  const Json formation = live.Get(std::to_string(formationId));
  Json plan = Json::Array();
  plan.Append(Json::FromBool(true));
  plan.Append(Json::FromInt(formationId));
  bool anyRole = false;
  for (int i = 1; i <= kFormationPositions; ++i) {
    const int32_t role = formation.Get(std::to_string(i)).At(1).AsInt32();
    anyRole = anyRole || role > 0;
    plan.Append(Json::FromInt(role));
  }
  if (!anyRole) return true;
  AutoPlaySettings& settings = session.settings;
  if (!settings.formationPlans.IsObject()) settings.formationPlans = Json::Object();
  settings.formationPlans.Set(std::to_string(kDefaultFormationPlan), plan);
  return true;
}

}  // namespace yz
