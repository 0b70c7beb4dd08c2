#pragma once
// The settings window's formation plans, apart from the controls that show
// them: which plans are complete, storing a plan from its nine roles, and
// the default plan built from the formation in force.

#include <array>
#include <cstdint>
#include <functional>

#include "engine/formation.h"
#include "platform/json.h"
#include "platform/pump.h"

namespace yz {

struct SessionContext;

// Whether plan number plan has all kPlanElements elements (enabled,
// formation id and the role of each of the nine positions), which is what
// the list's ticks and the role boxes show. Whether switching would use it
// is FormationPlanUsable.
bool PlanHasAllElements(const Json& plans, int plan);
// Plan number plan; empty when there is none.
Json FormationPlan(const Json& plans, int plan);

// Stores plan number plan: enabled, the formation id it carried (else the
// formation in force), roles[k - 1] at position k (0 empties it) and the
// skill it carried.
void StoreFormationPlan(SessionContext& session, int plan, bool enabled,
                        const std::array<int32_t, kFormationPositions>& roles);

// Builds plan "1" from the formation in force when switching could not use
// plan "1", asking the server for it first when the session has not seen
// it; after that wait it stops when ended() holds, and is false then.
// Without any role standing in that formation nothing is built: a plan of
// nothing but zeros would take every role down before each fight.
bool BuildDefaultFormationPlan(SessionContext& session, const StepEnded& ended);

}  // namespace yz
