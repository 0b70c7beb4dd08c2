/*
 * Moves each field between AutoPlaySettings and its control according to the row's binding. Both
 * directions go through the slot accessors, so flags, numbers and list elements reach the record
 * the same way. LoadControl fills controls from the record and StoreControl writes them back.
 * Radio buttons are handled as one set per slot, and the whole table is consulted so that a stored
 * value no button names still lands on the slot's fallback button.
 */
#include "engine/settings_window/form_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include "engine/account_settings.h"
#include "engine/settings_window/field_access.h"
#include "engine/settings_window/form_builder.h"
#include "engine/settings_window/formation_editor.h"
#include "engine/settings_window/material_list.h"

namespace yz {
namespace {

// Selects position index, or nothing when the box has no such item.
void SelectPosition(QComboBox* box, int64_t index) {
  // An index of -1 clears the box, so a value past the box's end, such as 5 in a three-item box,
  // shows nothing rather than a wrong item.
  box->setCurrentIndex(index >= 0 && index < box->count() ? static_cast<int>(index) : -1);
}

bool IsRadio(Binding binding) { return binding == Binding::RadioIs || binding == Binding::RadioElse; }

// Whether some RadioIs button of the slot stands for value.
bool RadioClaims(const FormTable& table, int slot, int32_t value) {
  for (const ControlRow& row : table.rows) {
    // A RadioIs row's element holds the value its button stands for, not a list position.
    if (row.binding == Binding::RadioIs && row.slot == slot && row.element == value) return true;
  }
  return false;
}

// The value a slot's radio buttons store: the first ticked RadioIs button
// in table order, else the RadioElse button's.
int32_t RadioValue(const QWidget* form, const FormTable& table, int slot) {
  // When the slot has no RadioElse row and nothing is ticked, 0 is stored.
  int32_t fallback = 0;
  for (const ControlRow& row : table.rows) {
    if (!IsRadio(row.binding) || row.slot != slot) continue;
    if (row.binding == Binding::RadioElse) {
      fallback = row.element;
    } else if (FormControl<QRadioButton>(form, row.name)->isChecked()) {
      return row.element;
    }
  }
  // Take a loaded 7 with RadioIs rows for 1 and 2 and a RadioElse row holding 3: load ticks the
  // else button, and store writes 3 back.
  return fallback;
}

}  // namespace

void LoadControl(const QWidget* form, const FormTable& table, const ControlRow& row, AutoPlaySettings& settings) {
  switch (row.binding) {
    case Binding::None:
    // The window fills and selects the mission box once its town is known, so load leaves it
    // alone; StoreControl still reads it back.
    case Binding::MissionId:
      return;
    case Binding::Tick:
      FormControl<QCheckBox>(form, row.name)->setChecked(SettingNumber(settings, row.slot, row.element) != 0);
      return;
    case Binding::Int:
      FormControl<QLineEdit>(form, row.name)
          ->setText(QString::number(SettingNumber(settings, row.slot, row.element)));
      return;
    case Binding::Text:
      FormControl<QLineEdit>(form, row.name)->setText(QString::fromStdString(SettingText(settings, row.slot)));
      return;
    case Binding::Index:
      SelectPosition(FormControl<QComboBox>(form, row.name), SettingNumber(settings, row.slot, row.element));
      return;
    case Binding::IndexPlus1:
      SelectPosition(FormControl<QComboBox>(form, row.name),
                     int64_t{SettingNumber(settings, row.slot, row.element)} - 1);
      return;
    case Binding::Value:
      // When no item carries the value, the box keeps whatever it showed before.
      SelectComboItemByValue(SettingNumber(settings, row.slot, row.element), FormControl<QComboBox>(form, row.name));
      return;
    case Binding::RadioIs:
      FormControl<QRadioButton>(form, row.name)->setChecked(SettingNumber(settings, row.slot) == row.element);
      return;
    case Binding::RadioElse:
      // Ticked only when no RadioIs button claims the stored value; the RadioIs buttons handle
      // every other case.
      if (!RadioClaims(table, row.slot, SettingNumber(settings, row.slot))) {
        FormControl<QRadioButton>(form, row.name)->setChecked(true);
      }
      return;
    case Binding::TickList: {
      QListWidget* list = FormControl<QListWidget>(form, row.name);
      // Item i - 1 shows element i of the field. A list with more items than the field has
      // elements throws std::out_of_range from the accessor.
      for (int i = 1; i <= list->count(); ++i) {
        list->item(i - 1)->setCheckState(SettingNumber(settings, row.slot, i) ? Qt::Checked : Qt::Unchecked);
      }
      return;
    }
    case Binding::MaterialRows:
      ShowMaterialRows(FormControl<QTreeWidget>(form, row.name), SettingJson(settings, row.slot));
      return;
    case Binding::PlanTicks:
      ShowPlanTicks(FormControl<QListWidget>(form, row.name), SettingJson(settings, row.slot));
      return;
  }
}

void StoreControl(const QWidget* form, const FormTable& table, const ControlRow& row, AutoPlaySettings& settings) {
  switch (row.binding) {
    case Binding::None:
      return;
    case Binding::Tick:
      SetSettingNumber(settings, row.slot, row.element, FormControl<QCheckBox>(form, row.name)->isChecked() ? 1 : 0);
      return;
    case Binding::Int:
      SetSettingNumber(settings, row.slot, row.element,
                       ParseSettingInt(FormControl<QLineEdit>(form, row.name)->text().toStdString()));
      return;
    case Binding::Text:
      SetSettingText(settings, row.slot, FormControl<QLineEdit>(form, row.name)->text().toStdString());
      return;
    case Binding::Index:
      // An empty selection stores -1 here, and 0 for IndexPlus1 below.
      SetSettingNumber(settings, row.slot, row.element, FormControl<QComboBox>(form, row.name)->currentIndex());
      return;
    case Binding::IndexPlus1:
      SetSettingNumber(settings, row.slot, row.element, FormControl<QComboBox>(form, row.name)->currentIndex() + 1);
      return;
    case Binding::Value:
    case Binding::MissionId:
      // SelectedComboValue gives -1 when nothing is selected.
      SetSettingNumber(settings, row.slot, row.element, SelectedComboValue(FormControl<QComboBox>(form, row.name)));
      return;
    case Binding::RadioIs:
    case Binding::RadioElse:
      // Every radio row of the slot writes the same value, worked out from all its buttons, so the
      // order in which they are visited does not matter.
      SetSettingNumber(settings, row.slot, 0, RadioValue(form, table, row.slot));
      return;
    case Binding::TickList: {
      const QListWidget* list = FormControl<QListWidget>(form, row.name);
      for (int i = 1; i <= list->count(); ++i) {
        SetSettingNumber(settings, row.slot, i, list->item(i - 1)->checkState() == Qt::Checked ? 1 : 0);
      }
      return;
    }
    case Binding::MaterialRows:
      // What the table shows replaces the stored JSON as a whole.
      SettingJson(settings, row.slot) = MaterialRowsToJson(FormControl<QTreeWidget>(form, row.name));
      return;
    case Binding::PlanTicks:
      StorePlanTicks(FormControl<QListWidget>(form, row.name), SettingJson(settings, row.slot));
      return;
  }
}

}  // namespace yz
