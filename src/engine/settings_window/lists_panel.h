#pragma once
// The lists the settings window fills from the session and the game
// database when it opens, and the main-line mission boxes. Fillers that may
// wait for a game request return false when the window was closed meanwhile.

#include <QWidget>

namespace yz {

struct SettingsWindowControls;

// MainTownBox and HeroStartTownBox from the Towns table.
void FillMissionTownBoxes(const SettingsWindowControls& controls);
// The two exp-tree partner boxes from the farm roles, asking the server for
// them first when the list is empty.
bool FillExpTreePartnerBoxes(QWidget* window, const SettingsWindowControls& controls);
// The nine formation role boxes from the player's roles.
void FillFormationRoleBoxes(const SettingsWindowControls& controls);

// Refills MainMissionBox for the town selected in MainTownBox: the missions
// the server lists as passed when PassedOnlyCheck is ticked, else every
// mission of the town's sections; selects the first.
bool OnMainTownBoxItemSelected(QWidget* window, const SettingsWindowControls& controls);
// Shows mainMissionId: its town (or the fourth town when it has none), that
// town's missions and the mission itself; without a chosen mission (0 or
// less) the town's first mission.
bool LoadMissionBoxes(QWidget* window, const SettingsWindowControls& controls);

}  // namespace yz
