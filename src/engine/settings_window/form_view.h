#pragma once
// The widgets of a form table: building them, finding each control once by
// its name, and showing a settings field in its control or storing it back.

#include <QWidget>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/settings_window/form_table.h"
#include "session/records/autoplay_settings.h"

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

// The same, for binding a window's controls once: a missing name or a
// control of another type is a fault in the window's table, so it throws.
template <typename T>
T* RequireControl(const QWidget* form, const std::string& name) {
  T* control = FormControl<T>(form, name.c_str());
  if (!control) throw std::logic_error("form has no control " + name + " of the expected type");
  return control;
}

// A numbered family ("FormationRoleBox1" …), element k - 1 for number k.
template <typename T, std::size_t N>
std::array<T*, N> RequireNumberedControls(const QWidget* form, const char* prefix) {
  std::array<T*, N> controls{};
  for (std::size_t k = 1; k <= N; ++k) controls[k - 1] = RequireControl<T>(form, prefix + std::to_string(k));
  return controls;
}

// The controls of a table's rows, each found once by its name after the
// form is built; rows without a name have none.
class FormControls {
 public:
  FormControls() = default;
  FormControls(const QWidget* form, const FormTable& table);

  // Shows the row's field in its control. MissionId rows are left to the
  // window, which fills the mission box for its town first.
  void Load(const ControlRow& row, AutoPlaySettings& settings) const;
  // Stores the control back into the row's field.
  void Store(const ControlRow& row, AutoPlaySettings& settings) const;
  // Every row of the table, in table order.
  void LoadAll(AutoPlaySettings& settings) const;
  void StoreAll(AutoPlaySettings& settings) const;

 private:
  template <typename T>
  T* Of(const ControlRow& row) const;
  int32_t RadioValue(Slot slot) const;

  const FormTable* table_ = nullptr;
  std::vector<QWidget*> controls_;  // by row
};

// Adds one item carrying value, shown as plain text.
void AddComboItem(QComboBox* box, const std::string& text, int32_t value);
// The value of the selected item, or -1 when nothing is selected.
int32_t SelectedComboValue(const QComboBox* box);
// Selects the first item whose value equals value, scanning from the first;
// leaves the selection alone when none does. Whether one did.
bool SelectComboItemByValue(int32_t value, QComboBox* box);
// Selects the item carrying the stored value; when the box has none, the
// value is added as an item of its own and selected, so saving writes it
// back unchanged.
void ShowStoredComboValue(int32_t value, QComboBox* box);

}  // namespace yz
