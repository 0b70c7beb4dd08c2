#pragma once
// The formation page's controls: the list of the thirteen plans with their
// enabled ticks and the nine role boxes of the deployment grid.

#include <QWidget>

#include "platform/json.h"

class QListWidget;

namespace yz {

struct SessionContext;
struct SettingsWindowControls;

// Item k - 1 of the list ticked from element 0 of plan k (usable plans only;
// anything but JSON true is unticked).
void ShowPlanTicks(QListWidget* list, const Json& plans);
// Element 0 of every existing plan k from the tick of item k - 1; plans
// that do not exist are not created.
void StorePlanTicks(const QListWidget* list, Json& plans);

// Shows the selected plan's roles in the role boxes and names the group.
void OnFormationListItemSelected(const SettingsWindowControls& controls);
// Stores the role boxes as the selected plan; false (after a message) when
// no plan is selected.
bool OnSaveFormationButtonClicked(QWidget* window, const SettingsWindowControls& controls, SessionContext& session);
// Sizes the page so the plan list, the nine role boxes and the buttons are
// all in sight within the window's width.
void LayOutFormationPage(const SettingsWindowControls& controls);
// One role stands at one position: when box (1..9) now shows a role that
// another box shows, that other box goes back to "--".
void ClearDuplicateFormationRole(const SettingsWindowControls& controls, int box);

}  // namespace yz
