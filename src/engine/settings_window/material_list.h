#pragma once
// The material list on the dungeon page: [item id, ticked, count] entries of
// materialTargets, one row each, with a check box and a count column.

#include <QWidget>

#include "platform/json.h"

class QTreeWidget;

namespace yz {

// One row per entry of targets, in order; names from the Items table.
void ShowMaterialRows(QTreeWidget* list, const Json& targets);
// The rows top to bottom as a new array; a count that is not a number is 0.
Json MaterialRowsToJson(const QTreeWidget* list);

void FillMaterialSetBox(QWidget* window);
void OnAddMaterialButtonClicked(QWidget* window);
void OnModifyMaterialButtonClicked(QWidget* window);
void OnDeleteMaterialButtonClicked(QWidget* window);

}  // namespace yz
