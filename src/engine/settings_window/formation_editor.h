#pragma once
// The formation-plan editor: the list of the thirteen plans with their
// enabled ticks, the nine role boxes of the deployment grid and the default
// plan built from the formation in force.

#include <QWidget>

#include "engine/formation.h"
#include "platform/json.h"

class QListWidget;

namespace yz {

struct SessionContext;

// Whether plan number plan has all kPlanElements elements (enabled,
// formation id and the role of each of the nine positions), which is what
// the list's ticks and the role boxes show. Whether switching would use it
// is FormationPlanUsable.
bool PlanHasAllElements(const Json& plans, int plan);

// Item k - 1 of the list ticked from element 0 of plan k (usable plans only;
// anything but JSON true is unticked).
void ShowPlanTicks(QListWidget* list, const Json& plans);
// Element 0 of every existing plan k from the tick of item k - 1; plans
// that do not exist are not created.
void StorePlanTicks(const QListWidget* list, Json& plans);

// Shows the selected plan's roles in the role boxes and names the group.
void OnFormationListItemSelected(QWidget* window);
// Stores the role boxes as the selected plan; false (after a message) when
// no plan is selected.
bool OnSaveFormationButtonClicked(QWidget* window, SessionContext& session);
// One role stands at one position: when box (1..9) now shows a role that
// another box shows, that other box goes back to "--".
void ClearDuplicateFormationRole(QWidget* window, int box);
// Builds plan "1" from the formation in force when switching could not use
// plan "1", asking the server for it first when the session has not seen
// it. Without any role standing in that formation nothing is built: a plan
// of nothing but zeros would take every role down before each fight.
void BuildDefaultFormationPlan(SessionContext& session);

}  // namespace yz
