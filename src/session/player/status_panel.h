#pragma once
// The main window's "基本信息" panel: the character's name, level and job,
// bars for experience, health and power, currencies and ranking values,
// partner and daily counts, and seven countdowns.

#include <cstdint>
#include <string>

class QGroupBox;
class QWidget;

namespace yz {

struct SessionContext;

// Builds the panel (objectName "StatusPanel", 318 x 296) as a child of
// parent; the panel that later refreshes and ticks write to.
QGroupBox* CreateStatusPanel(QWidget* parent);

// Rewrites every control from the session's records; nothing without a
// panel.
void RefreshStatusPanel(const SessionContext& session);
// The one-second tick of the five countdown labels that count by
// themselves (practice, arena, merchant, battle, travel); camp and boss
// change only on a refresh.
void TickStatusPanelCountdowns();

// The job's name from the game database's Roles table; "-" for ids outside
// 1..11 and for rows without a name.
std::string RoleJobName(int32_t jobId);
// 150,005,000 as "1亿5000万" (no padding); "" for 0 and below.
std::string FormatAmountWithUnits(int64_t amount);
// Redraws one bar of the panel; canvas is one of its gauges.
void DrawStatusGauge(QWidget* canvas, int64_t value, int64_t maximum, const std::string& text, int pictureIndex);

}  // namespace yz
