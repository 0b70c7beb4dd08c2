#pragma once
// The material list on the dungeon page: [item id, ticked, count] entries of
// materialTargets, one row each, with a check box and a count column.

#include "platform/json.h"

class QTreeWidget;

namespace yz {

struct SettingsWindowControls;

// One row per entry of targets, in order; names from the Items table.
void ShowMaterialRows(QTreeWidget* list, const Json& targets);
// The rows top to bottom as a new array; a count that is not a number is 0.
Json MaterialRowsToJson(const QTreeWidget* list);

void FillMaterialSetBox(const SettingsWindowControls& controls);
void OnAddMaterialButtonClicked(const SettingsWindowControls& controls);
void OnModifyMaterialButtonClicked(const SettingsWindowControls& controls);
void OnDeleteMaterialButtonClicked(const SettingsWindowControls& controls);

}  // namespace yz
