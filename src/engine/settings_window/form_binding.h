#pragma once
// Showing a settings field in its control and storing it back, by the
// control's binding.

#include <QWidget>

#include "engine/settings_window/form_table.h"
#include "session/records/autoplay_settings.h"

namespace yz {

// Shows the row's field in its control. MissionId rows are left to the
// window, which fills the mission box for its town first.
void LoadControl(const QWidget* form, const FormTable& table, const ControlRow& row, AutoPlaySettings& settings);
// Stores the control back into the row's field.
void StoreControl(const QWidget* form, const FormTable& table, const ControlRow& row, AutoPlaySettings& settings);

}  // namespace yz
