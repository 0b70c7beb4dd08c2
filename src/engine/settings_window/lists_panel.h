#pragma once
// The lists the settings window fills from the session and the game
// database when it opens, and the main-line mission boxes. Fillers that may
// wait for a game request ask `ended` right after that wait, before they
// fill anything, and return false when it holds (the window closed, a new
// login took over, or the user quit).

#include "platform/pump.h"

namespace yz {

struct SettingsWindowControls;

// MainTownBox and HeroStartTownBox from the Towns table.
void FillMissionTownBoxes(const SettingsWindowControls& controls);
// The two exp-tree partner boxes from the farm roles, asking the server for
// them first when the list is empty.
bool FillExpTreePartnerBoxes(const SettingsWindowControls& controls, const StepEnded& ended);
// The nine formation role boxes from the player's roles.
void FillFormationRoleBoxes(const SettingsWindowControls& controls);

// Refills MainMissionBox for the town selected in MainTownBox: the missions
// the server lists as passed when PassedOnlyCheck is ticked, else every
// mission of the town's sections; selects the first.
bool OnMainTownBoxItemSelected(const SettingsWindowControls& controls, const StepEnded& ended);
// Shows mainMissionId: its town (or the fourth town when it has none), that
// town's missions and the mission itself; without a chosen mission (0 or
// less) the town's first mission.
bool LoadMissionBoxes(const SettingsWindowControls& controls, const StepEnded& ended);

}  // namespace yz
