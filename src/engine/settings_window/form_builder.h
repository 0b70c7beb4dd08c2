#pragma once
// Builds the widgets of a form table.

#include <QWidget>

#include <string>
#include <vector>

#include "engine/settings_window/form_table.h"

class QComboBox;

namespace yz {

// Creates every group of the table under parent, each holding its controls
// laid out by column and line; returns the groups in table order. Radio
// buttons bound to one slot share one exclusive button group.
std::vector<QWidget*> BuildFormGroups(const FormTable& table, QWidget* parent);

// A control of a built form by its name; nullptr when there is none of that
// type.
template <typename T>
T* FormControl(const QWidget* form, const char* name) {
  return form->findChild<T*>(QString::fromUtf8(name));
}

// A control of a numbered family ("FormationRoleBox1" …) by its number.
template <typename T>
T* NumberedFormControl(const QWidget* form, const char* prefix, int number) {
  const std::string name = prefix + std::to_string(number);
  return FormControl<T>(form, name.c_str());
}

// Adds one item carrying value, shown as plain text.
void AddComboItem(QComboBox* box, const std::string& text, int32_t value);
// The value of the selected item, or -1 when nothing is selected.
int32_t SelectedComboValue(const QComboBox* box);
// Selects the first item whose value equals value, scanning from the first;
// leaves the selection alone when none does.
void SelectComboItemByValue(int32_t value, QComboBox* box);

}  // namespace yz
