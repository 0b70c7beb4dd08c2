#pragma once
// The main window's "基本信息" panel: the character's name, level and job,
// bars for experience, health and power, currencies and ranking values,
// partner and daily counts, and seven countdowns.

#include <QObject>
#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "session/player/status_texts.h"

class QGroupBox;
class QLabel;
class QWidget;

namespace yz {

struct SessionContext;

// One of the panel's value texts ("BasicLabel1" .. "BasicLabel3"): lines two
// line breaks apart, each shown in its own row cell beside its caption. The
// text keeps what was written, so it reads back as it was set.
class StatusValueLines final : public QObject {
  Q_OBJECT

 public:
  StatusValueLines(const QString& name, std::vector<QLabel*> cells, QObject* parent);
  void setText(const QString& text);
  QString text() const { return text_; }

 private:
  std::vector<QLabel*> cells_;
  QString text_;
};

// Builds the panel (objectName "StatusPanel") as a child of parent; the
// panel that later refreshes and ticks write to. Its grid gives every
// caption one row with its value, and it grows with its texts.
QGroupBox* CreateStatusPanel(QWidget* parent);

// Rewrites every control from the session's records; nothing without a
// panel.
void RefreshStatusPanel(const SessionContext& session);
// The one-second tick of the five countdown labels that count by
// themselves (practice, arena, merchant, battle, travel); camp and boss
// change only on a refresh.
void TickStatusPanelCountdowns();

// One second off the label's clock; an empty label and 00:00:00 stay.
void TickCountdownLabel(QLabel* label);
// Redraws one bar of the panel; canvas is one of its gauges.
void DrawStatusGauge(QWidget* canvas, int64_t value, int64_t maximum, const std::string& text, int pictureIndex);

}  // namespace yz
