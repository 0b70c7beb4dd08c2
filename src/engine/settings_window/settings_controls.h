#pragma once
// The settings window's controls, one row each, in layout order.

#include <array>

#include "engine/settings_window/form_table.h"

namespace yz {

inline constexpr std::array<const char*, 6> kSettingsPages = {"基础设置", "活动设置", "战斗设置",
                                                              "副本设置", "神秘设置", "换阵设置"};
// Groups on this page stand below the tabs.
inline constexpr int kBelowTabs = 6;

const FormTable& SettingsControls();

// Number of plans the formation list shows, and of merchant groups.
inline constexpr int kFormationPlanCount = 13;
inline constexpr int kMerchantGroupCount = 30;

}  // namespace yz
