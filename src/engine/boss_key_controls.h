#pragma once
// The boss-key and shutdown window's controls, one row each, in layout order.

#include "engine/settings_window/form_table.h"

namespace yz {

const FormTable& BossKeyControls();

}  // namespace yz
