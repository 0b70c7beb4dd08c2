#include "session/player/status_panel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <algorithm>
#include <map>
#include <span>

#include "session/connection/session_hooks.h"
#include "session/globals.h"
#include "session/player/countdown_text.h"
#include "session/player/status_gauge.h"
#include "session/player/status_texts.h"

namespace yz {
namespace {

QPointer<QGroupBox> g_panel;

// The panel is a grid of eleven rows: a caption and its value on the left,
// another caption and value on the right. Each caption shares its row with
// its own value, so nothing depends on line heights lining up.
enum class ValueKind { Line, Gauge, Countdown };

struct PanelRow {
  const char* caption;
  ValueKind kind;
  // The value's control: for a line, the value text whose line it shows.
  const char* control;
  int line;  // 0-based line of that text; only for ValueKind::Line
};

constexpr PanelRow kLeftRows[] = {
    {"昵    称：", ValueKind::Line, "BasicLabel1", 0},      {"等    级：", ValueKind::Line, "BasicLabel1", 1},
    {"经    验：", ValueKind::Gauge, "ExperienceGauge", 0}, {"生    命：", ValueKind::Gauge, "HealthGauge", 0},
    {"体    力：", ValueKind::Gauge, "PowerGauge", 0},      {"元    宝：", ValueKind::Line, "BasicLabel2", 0},
    {"铜    钱：", ValueKind::Line, "BasicLabel2", 1},      {"排    名：", ValueKind::Line, "BasicLabel2", 2},
    {"战    力：", ValueKind::Line, "BasicLabel2", 3},      {"声    望：", ValueKind::Line, "BasicLabel2", 4},
    {"阅    历：", ValueKind::Line, "BasicLabel2", 5},
};

constexpr PanelRow kRightRows[] = {
    {"伙    伴：", ValueKind::Line, "BasicLabel3", 0},
    {"日常任务：", ValueKind::Line, "BasicLabel3", 1},
    {"挑战次数：", ValueKind::Line, "BasicLabel3", 2},
    {"境 界 点：", ValueKind::Line, "BasicLabel3", 3},
    {"练功时间：", ValueKind::Countdown, "PracticeTimeLabel", 0},
    {"竞技时间：", ValueKind::Countdown, "ArenaTimeLabel", 0},
    {"神秘商人：", ValueKind::Countdown, "MerchantTimeLabel", 0},
    {"战斗时间：", ValueKind::Countdown, "BattleTimeLabel", 0},
    {"仙旅奇缘：", ValueKind::Countdown, "TravelTimeLabel", 0},
    {"阵营时间：", ValueKind::Countdown, "CampTimeLabel", 0},
    {"BOSS时间：", ValueKind::Countdown, "BossTimeLabel", 0},
};

// The value texts as they stand before the first refresh.
struct ValueText {
  const char* control;
  int lines;
  const char* text;
};
constexpr ValueText kValueTexts[] = {
    {"BasicLabel1", 2, "-\n\n-\n\n\n"},
    {"BasicLabel2", 6, "-\n\n-\n\n\n"},
    {"BasicLabel3", 4, "0/1\n\n0"},
};

constexpr int kMinimumGaugeWidth = 113;
// Room a gauge keeps beside its text.
constexpr int kGaugeTextMargin = 6;
// A value cell asks for no more than this many wide characters.
constexpr int kValueCharacters = 10;

struct CountdownLabel {
  const char* name;
  bool ticksBySecond;
};
// In the order of StatusTexts::countdowns.
constexpr CountdownLabel kCountdownLabels[kStatusCountdowns] = {
    {"PracticeTimeLabel", true}, {"ArenaTimeLabel", true}, {"MerchantTimeLabel", true}, {"BattleTimeLabel", true},
    {"TravelTimeLabel", true},   {"CampTimeLabel", false}, {"BossTimeLabel", false},
};

QString Qs(const std::string& text) { return QString::fromStdString(text); }

// A value cell. The server names some values (the nickname), so a text can
// be of any length: the cell asks for no more than ten wide characters,
// draws what does not fit as "…", and offers the whole text as its tool
// tip. text() keeps the whole text.
class ValueLabel final : public QLabel {
 public:
  using QLabel::QLabel;
  QSize sizeHint() const override { return Capped(QLabel::sizeHint()); }
  QSize minimumSizeHint() const override { return Capped(QLabel::minimumSizeHint()); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, area.width());
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip) setToolTip(tip);
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
  }

 private:
  QSize Capped(QSize size) const {
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(QString(kValueCharacters, QChar(0x4E2D)))));
    return size;
  }
};

template <typename Label = QLabel>
QLabel* MakeLabel(const QString& text, QWidget* panel) {
  auto* label = new Label(text, panel);
  // The server names the player; never let its text become markup.
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return label;
}

void SetLabel(const char* name, const std::string& text) {
  if (!g_panel) return;
  if (auto* lines = g_panel->findChild<StatusValueLines*>(QLatin1String(name))) {
    lines->setText(Qs(text));
  } else if (QLabel* label = g_panel->findChild<QLabel*>(QLatin1String(name))) {
    label->setText(Qs(text));
  }
}

void Gauge(const char* name, const StatusGaugeReading& reading) {
  if (!g_panel) return;
  DrawStatusGauge(g_panel->findChild<StatusGauge*>(QLatin1String(name)), reading.value, reading.maximum, reading.text,
                  reading.picture);
}

}  // namespace

StatusValueLines::StatusValueLines(const QString& name, std::vector<QLabel*> cells, QObject* parent)
    : QObject(parent), cells_(std::move(cells)) {
  setObjectName(name);
}

void StatusValueLines::setText(const QString& text) {
  text_ = text;
  const QStringList lines = text.split(QStringLiteral("\n\n"));
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    QString line = i < static_cast<std::size_t>(lines.size()) ? lines[static_cast<qsizetype>(i)] : QString();
    // A text's last line may carry the rest of a closing line break.
    line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    cells_[i]->setText(line);
  }
}

QGroupBox* CreateStatusPanel(QWidget* parent) {
  auto* panel = new QGroupBox(QStringLiteral("基本信息"), parent);
  panel->setObjectName(QStringLiteral("StatusPanel"));
  auto* grid = new QGridLayout(panel);
  // The panel grows with its texts (a larger font, a long gauge text)
  // rather than cutting them.
  grid->setSizeConstraint(QLayout::SetMinimumSize);
  grid->setHorizontalSpacing(6);
  // The value columns are as wide from the start as the values a logged-in
  // player brings (on the left a name of ten characters and an experience
  // gauge of two ten-digit numbers, on the right counts of ten digits):
  // filling them after a login must not widen the panel, and with it the
  // main window, by a few pixels.
  const QFontMetrics metrics = panel->fontMetrics();
  const int longestName = metrics.horizontalAdvance(QString(kValueCharacters, QChar(0x4E2D)));
  const int longestGauge = metrics.horizontalAdvance(QStringLiteral("9999999999/9999999999")) + kGaugeTextMargin;
  grid->setColumnMinimumWidth(1, std::max({kMinimumGaugeWidth, longestName, longestGauge}));
  grid->setColumnMinimumWidth(3, metrics.horizontalAdvance(QStringLiteral("9999999999")));
  // Row cells of the value texts, by control, in line order.
  std::map<std::string, std::vector<QLabel*>> lineCells;
  for (const ValueText& value : kValueTexts) lineCells[value.control].resize(static_cast<std::size_t>(value.lines));

  int column = 0;
  for (const auto& rows : {std::span<const PanelRow>(kLeftRows), std::span<const PanelRow>(kRightRows)}) {
    int row = 0;
    for (const PanelRow& entry : rows) {
      grid->addWidget(MakeLabel(QString::fromUtf8(entry.caption), panel), row, column);
      QWidget* value = nullptr;
      if (entry.kind == ValueKind::Gauge) {
        value = new StatusGauge(panel);
        value->setObjectName(QString::fromUtf8(entry.control));
      } else if (entry.kind == ValueKind::Countdown) {
        value = MakeLabel(QStringLiteral("00:00:00"), panel);
        value->setObjectName(QString::fromUtf8(entry.control));
      } else {
        QLabel* cell = MakeLabel<ValueLabel>(QString(), panel);
        cell->setObjectName(QStringLiteral("%1Line%2").arg(QString::fromUtf8(entry.control)).arg(entry.line + 1));
        lineCells[entry.control][static_cast<std::size_t>(entry.line)] = cell;
        value = cell;
      }
      grid->addWidget(value, row, column + 1);
      ++row;
    }
    column += 2;
  }
  for (const ValueText& value : kValueTexts) {
    auto* lines = new StatusValueLines(QString::fromUtf8(value.control), lineCells[value.control], panel);
    lines->setText(QString::fromUtf8(value.text));
  }
  g_panel = panel;
  // The panel follows every player packet and ticks with the one-second clock.
  SetPlayerPacketHook([](SessionContext& session) { RefreshStatusPanel(session); });
  SetCountdownLabelTickHook(TickStatusPanelCountdowns);
  return panel;
}

void RefreshStatusPanel(const SessionContext& session) {
  if (!g_panel) return;
  const StatusTexts texts = StatusTextsOf(session);
  SetLabel("BasicLabel1", texts.basic1);
  SetLabel("BasicLabel2", texts.basic2);
  Gauge("ExperienceGauge", texts.experience);
  Gauge("HealthGauge", texts.health);
  Gauge("PowerGauge", texts.power);
  for (std::size_t i = 0; i < kStatusCountdowns; ++i) SetLabel(kCountdownLabels[i].name, texts.countdowns[i]);
  SetLabel("BasicLabel3", texts.basic3);
}

void TickCountdownLabel(QLabel* label) {
  if (!label) return;
  label->setText(QString::fromStdString(TickedClockText(label->text().toStdString())));
}

void TickStatusPanelCountdowns() {
  if (!g_panel) return;
  for (const CountdownLabel& row : kCountdownLabels) {
    if (row.ticksBySecond) TickCountdownLabel(g_panel->findChild<QLabel*>(QLatin1String(row.name)));
  }
}

void DrawStatusGauge(QWidget* canvas, int64_t value, int64_t maximum, const std::string& text, int pictureIndex) {
  if (auto* gauge = qobject_cast<StatusGauge*>(canvas)) gauge->SetReading(value, maximum, Qs(text), pictureIndex);
}

}  // namespace yz
