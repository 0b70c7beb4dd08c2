#include "session/player/status_panel.h"

#include <QGroupBox>
#include <QLabel>
#include <QPointer>

#include "session/globals.h"
#include "session/player/countdown_text.h"
#include "session/player/status_gauge.h"

namespace yz {
namespace {

QPointer<QGroupBox> g_panel;

enum class ControlKind { Label, Gauge };

struct PanelControl {
  const char* name;  // "" for the fixed caption labels
  ControlKind kind;
  int x, y, width, height;
  const char* text;
};

// Texts use "\n" where the panel's lines are CR LF: a Qt label breaks lines
// on LF alone.
const PanelControl kPanelControls[] = {
    {"", ControlKind::Label, 8, 16, 72, 272,
     "昵    称：\n\n等    级：\n\n经    验：\n\n生    命：\n\n体    力：\n\n元    宝：\n\n铜    钱：\n\n"
     "排    名：\n\n战    力：\n\n声    望：\n\n阅    历："},
    {"BasicLabel1", ControlKind::Label, 67, 16, 132, 48, "-\n\n-\n\n\n"},
    {"ExperienceGauge", ControlKind::Gauge, 67, 63, 113, 16, ""},
    {"HealthGauge", ControlKind::Gauge, 67, 86, 113, 16, ""},
    {"PowerGauge", ControlKind::Gauge, 67, 109, 113, 16, ""},
    {"BasicLabel2", ControlKind::Label, 67, 137, 116, 143, "-\n\n-\n\n\n"},
    {"", ControlKind::Label, 184, 16, 72, 96, "伙    伴：\n\n日常任务：\n\n挑战次数：\n\n境 界 点："},
    {"BasicLabel3", ControlKind::Label, 248, 16, 60, 88, "0/1\n\n0"},
    {"", ControlKind::Label, 184, 111, 72, 168,
     "练功时间：\n\n竞技时间：\n\n神秘商人：\n\n战斗时间：\n\n仙旅奇缘：\n\n阵营时间：\n\nBOSS时间："},
    {"PracticeTimeLabel", ControlKind::Label, 248, 110, 60, 16, "00:00:00"},
    {"ArenaTimeLabel", ControlKind::Label, 248, 134, 60, 16, "00:00:00"},
    {"MerchantTimeLabel", ControlKind::Label, 248, 158, 60, 16, "00:00:00"},
    {"BattleTimeLabel", ControlKind::Label, 248, 182, 60, 16, "00:00:00"},
    {"TravelTimeLabel", ControlKind::Label, 248, 206, 60, 16, "00:00:00"},
    {"CampTimeLabel", ControlKind::Label, 248, 230, 60, 16, "00:00:00"},
    {"BossTimeLabel", ControlKind::Label, 248, 254, 60, 16, "00:00:00"},
};

struct CountdownLabel {
  const char* name;
  CountdownSlot slot;
  bool ticksBySecond;
};
// In the order the second's tick visits them.
constexpr CountdownLabel kCountdownLabels[] = {
    {"PracticeTimeLabel", practiceCountdown, true}, {"ArenaTimeLabel", arenaCountdown, true},
    {"MerchantTimeLabel", merchantCountdown, true}, {"BattleTimeLabel", warCooldown, true},
    {"TravelTimeLabel", travelCountdown, true},     {"CampTimeLabel", campWarCooldown, false},
    {"BossTimeLabel", worldBossCountdown, false},
};

constexpr int kExperiencePicture = 4;
constexpr int kHealthPicture = 12;
constexpr int kPowerPicture = 2;
// The power bar's maximum is the game's fixed ceiling, not PlayerRecord.maxPower.
constexpr int32_t kLastJobId = 11;

QString Qs(const std::string& text) { return QString::fromStdString(text); }

void SetLabel(const char* name, const std::string& text) {
  if (!g_panel) return;
  if (QLabel* label = g_panel->findChild<QLabel*>(QLatin1String(name))) label->setText(Qs(text));
}

void Gauge(const char* name, int64_t value, int64_t maximum, const std::string& text, int picture) {
  if (!g_panel) return;
  DrawStatusGauge(g_panel->findChild<StatusGauge*>(QLatin1String(name)), value, maximum, text, picture);
}

std::string Num(int64_t value) { return std::to_string(value); }

}  // namespace

QGroupBox* CreateStatusPanel(QWidget* parent) {
  auto* panel = new QGroupBox(QStringLiteral("基本信息"), parent);
  panel->setObjectName(QStringLiteral("StatusPanel"));
  panel->setFixedSize(318, 296);
  for (const PanelControl& row : kPanelControls) {
    QWidget* control = nullptr;
    if (row.kind == ControlKind::Gauge) {
      control = new StatusGauge(panel);
    } else {
      auto* label = new QLabel(QString::fromUtf8(row.text), panel);
      // The server names the player; never let its text become markup.
      label->setTextFormat(Qt::PlainText);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      control = label;
    }
    control->setObjectName(QString::fromUtf8(row.name));
    control->setGeometry(row.x, row.y, row.width, row.height);
  }
  g_panel = panel;
  return panel;
}

void RefreshStatusPanel(const SessionContext& session) {
  if (!g_panel) return;
  const PlayerRecord& p = session.player;
  const Countdowns& c = session.countdowns;
  SetLabel("BasicLabel1", p.nickname + "\n\n" + Num(p.level) + "-[" + RoleJobName(p.jobId) + "]\n\n");
  SetLabel("BasicLabel2", Num(p.ingot) + "\n\n" + FormatAmountWithUnits(p.coins) + "\n\n" + Num(p.rank) + "\n\n" +
                              Num(p.combatPower) + "\n\n" + Num(p.fame) + "\n\n" + Num(p.skillPoints) + "\n\n");
  Gauge("ExperienceGauge", p.experience, p.maxExperience, Num(p.experience) + "/" + Num(p.maxExperience),
        kExperiencePicture);
  Gauge("HealthGauge", p.health, p.maxHealth, Num(p.health) + "/" + Num(p.maxHealth), kHealthPicture);
  Gauge("PowerGauge", p.power, int64_t{kPlayerMaxPower}, Num(p.power) + "(+" + Num(p.extraPower) + ")/" + Num(int64_t{kPlayerMaxPower}),
        kPowerPicture);
  for (const CountdownLabel& row : kCountdownLabels) SetLabel(row.name, ConvertSecondsText(c[row.slot]));
  SetLabel("BasicLabel3", Num(p.partnerCount) + "/" + Num(p.partnerMax) + "\n\n" +
                              Num(session.counters.dailyQuestCount) + "\n\n" + Num(session.counters.challengeCount) +
                              "\n\n" + Num(p.statePoints));
}

void TickStatusPanelCountdowns() {
  if (!g_panel) return;
  for (const CountdownLabel& row : kCountdownLabels) {
    if (row.ticksBySecond) TickCountdownLabel(g_panel->findChild<QLabel*>(QLatin1String(row.name)));
  }
}

std::string RoleJobName(int32_t jobId) {
  if (jobId < 1 || jobId > kLastJobId) return "-";
  const Json name = G().gameDatabase.Table("Roles").Get(std::to_string(jobId)).At(1);
  return name.IsString() ? name.AsString() : "-";
}

std::string FormatAmountWithUnits(int64_t amount) {
  constexpr int64_t kYi = 100'000'000;
  constexpr int64_t kWan = 10'000;
  std::string out;
  if (amount >= kYi) {
    out += Num(amount / kYi) + "亿";
    amount %= kYi;
  }
  if (amount >= kWan) {
    out += Num(amount / kWan) + "万";
    amount %= kWan;
  }
  if (amount > 0) out += Num(amount);
  return out;
}

void DrawStatusGauge(QWidget* canvas, int64_t value, int64_t maximum, const std::string& text, int pictureIndex) {
  if (auto* gauge = qobject_cast<StatusGauge*>(canvas)) gauge->SetReading(value, maximum, Qs(text), pictureIndex);
}

}  // namespace yz
