/*
 * Keeps materialTargets in the window's material tree. ShowMaterialRows turns each [item id,
 * ticked, count] entry into a checkable row with the id under kItemIdRole, and MaterialRowsToJson
 * rebuilds the array from the rows. The handlers reach the controls through SettingsWindowControls
 * and change only the rows.
 */
#include "engine/settings_window/material_panel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "engine/account_settings.h"
#include "engine/settings_window/form_view.h"
#include "engine/settings_window/game_tables.h"
#include "engine/settings_window/settings_window.h"
#include "session/globals.h"

namespace yz {
namespace {

// Holding the id in item data lets a row with an empty name still carry its id back into the
// array.
constexpr int kItemIdRole = Qt::UserRole;

void AppendRow(QTreeWidget* list, const QString& name, int32_t itemId, bool ticked, const QString& count) {
  auto* row = new QTreeWidgetItem(list);
  // ItemIsUserCheckable lets the user tick a row directly.
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  row->setText(0, name);
  row->setData(0, kItemIdRole, itemId);
  row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  row->setText(1, count);
}

QTreeWidgetItem* SelectedRow(const SettingsWindowControls& controls) {
  // Only the first selected row is used, and with no selection the result is nullptr.
  const QList<QTreeWidgetItem*> rows = controls.materialList->selectedItems();
  return rows.isEmpty() ? nullptr : rows.first();
}

}  // namespace

void ShowMaterialRows(QTreeWidget* list, const Json& targets) {
  list->clear();
  if (!targets.IsArray()) return;
  for (std::size_t i = 0; i < targets.Size(); ++i) {
    const Json entry = targets.At(i);
    const int32_t itemId = entry.At(0).AsInt32();
    // A tick needs element 1 to read as the integer 1.
    AppendRow(list, QString::fromStdString(ItemName(itemId)), itemId, entry.At(1).AsInt32() == 1,
              QString::number(entry.At(2).AsInt32()));
  }
}

Json MaterialRowsToJson(const QTreeWidget* list) {
  Json targets = Json::Array();
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    Json entry = Json::Array();
    entry.Append(Json::FromInt(row->data(0, kItemIdRole).toInt()));
    entry.Append(Json::FromBool(row->checkState(0) == Qt::Checked));
    // The count column is parsed only here, so text that is not a number, such as "x", is stored
    // as 0.
    entry.Append(Json::FromInt(ParseSettingInt(row->text(1).toStdString())));
    targets.Append(entry);
  }
  return targets;
}

void FillMaterialSetBox(const SettingsWindowControls& controls) {
  QComboBox* box = controls.materialSetBox;
  G().gameDatabase.Table("Items").ForEachMember([&](std::string_view key, const Json& row) {
    // Keeps only Items rows whose column 1 equals 1001 or 1002, within kTableTolerance.
    if (CellEquals(row.At(1), 1001) || CellEquals(row.At(1), 1002)) {
      AddComboItem(box, row.At(0).AsString(), TableKeyNumber(key));
    }
  });
  // Items added here are the box's only ones: nothing is chosen yet.
  box->setCurrentIndex(-1);
}

void OnAddMaterialButtonClicked(const SettingsWindowControls& controls) {
  const QComboBox* box = controls.materialSetBox;
  const int index = box->currentIndex();
  // The row starts unticked. With no item chosen its name is empty, and the count is the edit's
  // unparsed text.
  AppendRow(controls.materialList, index < 0 ? QString() : box->itemText(index), SelectedComboValue(box), false,
            controls.materialCountEdit->text());
}

void OnModifyMaterialButtonClicked(const SettingsWindowControls& controls) {
  QTreeWidgetItem* row = SelectedRow(controls);
  // Only the count text changes, and the item and its tick stay as they were.
  if (row) row->setText(1, controls.materialModifyCountEdit->text());
}

// The tree drops a deleted item, and delete on nullptr is a no-op when nothing is selected.
void OnDeleteMaterialButtonClicked(const SettingsWindowControls& controls) { delete SelectedRow(controls); }

}  // namespace yz
