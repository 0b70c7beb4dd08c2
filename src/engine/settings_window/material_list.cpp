/*
 * Shows materialTargets as rows of the window's MaterialList tree and reads them back. Column 0
 * holds the name, the tick and the item id under kItemIdRole, and column 1 holds the count as
 * text. The add, modify and delete handlers change only the rows, and MaterialRowsToJson builds
 * the array from them.
 */
#include "engine/settings_window/material_list.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTreeWidget>

#include "engine/account_settings.h"
#include "engine/settings_window/form_builder.h"
#include "engine/settings_window/game_tables.h"
#include "session/globals.h"

namespace yz {
namespace {

// The id rides on the row itself, so a row keeps it whatever name it shows.
constexpr int kItemIdRole = Qt::UserRole;

void AppendRow(QTreeWidget* list, const QString& name, int32_t itemId, bool ticked, const QString& count) {
  auto* row = new QTreeWidgetItem(list);
  row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
  row->setText(0, name);
  row->setData(0, kItemIdRole, itemId);
  row->setCheckState(0, ticked ? Qt::Checked : Qt::Unchecked);
  row->setText(1, count);
}

QTreeWidgetItem* SelectedRow(QWidget* window) {
  // With several rows selected only the first is used, and with none the result is nullptr.
  const QList<QTreeWidgetItem*> rows = FormControl<QTreeWidget>(window, "MaterialList")->selectedItems();
  return rows.isEmpty() ? nullptr : rows.first();
}

}  // namespace

void ShowMaterialRows(QTreeWidget* list, const Json& targets) {
  list->clear();
  if (!targets.IsArray()) return;
  for (std::size_t i = 0; i < targets.Size(); ++i) {
    const Json entry = targets.At(i);
    const int32_t itemId = entry.At(0).AsInt32();
    // A row is ticked only when element 1 reads as the integer 1.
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
    // Counts stay text until this point, so a typed "abc" is stored as 0.
    entry.Append(Json::FromInt(ParseSettingInt(row->text(1).toStdString())));
    targets.Append(entry);
  }
  return targets;
}

void FillMaterialSetBox(QWidget* window) {
  QComboBox* box = FormControl<QComboBox>(window, "MaterialSetBox");
  G().gameDatabase.Table("Items").ForEachMember([&](std::string_view key, const Json& row) {
    // Only Items rows whose column 1 is 1001 or 1002 are offered.
    if (CellEquals(row.At(1), 1001) || CellEquals(row.At(1), 1002)) {
      AddComboItem(box, row.At(0).AsString(), TableKeyNumber(key));
    }
  });
  // Items added here are the box's only ones: nothing is chosen yet.
  box->setCurrentIndex(-1);
}

void OnAddMaterialButtonClicked(QWidget* window) {
  const QComboBox* box = FormControl<QComboBox>(window, "MaterialSetBox");
  const int index = box->currentIndex();
  // New rows start unticked. With nothing chosen the name is empty, and the count is taken as
  // typed.
  AppendRow(FormControl<QTreeWidget>(window, "MaterialList"), index < 0 ? QString() : box->itemText(index),
            SelectedComboValue(box), false, FormControl<QLineEdit>(window, "MaterialCountEdit")->text());
}

void OnModifyMaterialButtonClicked(QWidget* window) {
  QTreeWidgetItem* row = SelectedRow(window);
  if (row) row->setText(1, FormControl<QLineEdit>(window, "MaterialModifyCountEdit")->text());
}

void OnDeleteMaterialButtonClicked(QWidget* window) {
  // Deleting a QTreeWidgetItem takes it out of its tree, and deleting nullptr does nothing when no
  // row is selected.
  delete SelectedRow(window);
}

}  // namespace yz
