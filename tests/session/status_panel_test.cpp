/*
 * Tests the player status panel made by CreateStatusPanel: its blank texts, how replies and
 * session fields become label and gauge texts, that its layout keeps each caption beside its own
 * value at any font size, and the helpers for amounts, clock texts and gauges. The fixture swaps
 * the Roles table for three test rows around each test, and lays the panel out as the main window
 * does before the texts and geometry are read. The packet test feeds the same replies through
 * SplitReceivedPackets as one burst and through RoutePacket one by one, and expects the panel to
 * end up the same. The last test calls every entry point with no panel created.
 */
#include "session/player/status_panel.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "player_test_fixture.h"
#include "session/codec/byte_stream.h"
#include "session/codec/packet_codec.h"
#include "session/connection/receiving.h"
#include "session/connection/session_hooks.h"
#include "session/player/countdown_text.h"
#include "session/player/status_gauge.h"
#include "session/registry.h"
#include "support/protocol_fixtures.h"

namespace yz::test {
namespace {

// Index of the Roles table in the game database; SetUp asserts the name, so a different order
// fails there rather than in the job-name checks.
constexpr std::size_t kRolesTable = 11;

class StatusPanelTest : public PlayerReplyTest {
 protected:
  // Replaces Roles with rows for jobs 3, 4 and 11 before the panel is created; job 4's name is a
  // number, not a text.
  void SetUp() override {
    PlayerReplyTest::SetUp();
    ASSERT_STREQ(kGameTableNames[kRolesTable], "Roles");
    savedRoles_ = G().gameDatabase.tables[kRolesTable];
    G().gameDatabase.tables[kRolesTable] = Json::Parse(R"({"3": [3, "剑灵"], "4": [4, 17], "11": [11, "飞羽"]})");
    panel_.reset(CreateStatusPanel(nullptr));
    LayOut();
  }
  // Undoes SetUp in reverse order: the panel goes first, then the real Roles table returns.
  void TearDown() override {
    panel_.reset();
    G().gameDatabase.tables[kRolesTable] = savedRoles_;
    PlayerReplyTest::TearDown();
  }

  // Looks for a StatusValueLines of that name first, then a QLabel; a missing widget gives
  // <missing>, so the failure message shows it.
  std::string Text(const char* name) const {
    if (const auto* lines = panel_->findChild<StatusValueLines*>(QLatin1String(name))) {
      return lines->text().toStdString();
    }
    const QLabel* label = panel_->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text().toStdString() : "<missing>";
  }
  // Lays the panel out as the main window shows it.
  void LayOut() {
    // Activating the layout and adjusting the size give the widgets the geometry that the layout
    // tests read.
    panel_->layout()->activate();
    panel_->adjustSize();
  }
  StatusGauge* Gauge(const char* name) const { return panel_->findChild<StatusGauge*>(QLatin1String(name)); }
  // Writes straight into a label, bypassing the session, for the countdown-tick test.
  void SetText(const char* name, const char* text) {
    panel_->findChild<QLabel*>(QLatin1String(name))->setText(QString::fromUtf8(text));
  }

  std::unique_ptr<QGroupBox> panel_;

 private:
  // The real Roles table, restored in TearDown.
  Json savedRoles_;
};

TEST_F(StatusPanelTest, StartsWithTheBlankTexts) {
  EXPECT_EQ(panel_->objectName(), "StatusPanel");
  EXPECT_EQ(panel_->title(), QStringLiteral("基本信息"));
  // BasicLabel1 holds its value lines joined by blank lines, with dashes for the name and the job
  // before any reply.
  EXPECT_EQ(Text("BasicLabel1"), "-\n\n-\n\n\n");
  EXPECT_EQ(Text("BasicLabel3"), "0/1\n\n0");
  for (const char* name : {"PracticeTimeLabel", "ArenaTimeLabel", "MerchantTimeLabel", "BattleTimeLabel",
                           "TravelTimeLabel", "CampTimeLabel", "BossTimeLabel"}) {
    EXPECT_EQ(Text(name), "00:00:00") << name;
  }
  for (const char* name : {"ExperienceGauge", "HealthGauge", "PowerGauge"}) {
    ASSERT_NE(Gauge(name), nullptr) << name;
    // 113 by 16 is the smallest gauge size, the size GaugesStayInsideTheirBar draws at.
    EXPECT_GE(Gauge(name)->width(), 113) << name;
    EXPECT_GE(Gauge(name)->height(), 16) << name;
  }
}

TEST_F(StatusPanelTest, ShowsThePlayerAfterTheInformationReplies) {
  // Every position is zero except those put below.
  Json info = ZeroBody(31);
  info.Put(0, Json::FromString("云中鹤"));
  // Position 17 gives job 3, which the Roles row names 剑灵, and position 22 is the +20 shown in the
  // power gauge.
  const std::pair<std::size_t, int64_t> values[] = {{1, 45},  {2, 880}, {3, 150'000'000}, {4, 600}, {5, 1200},
                                                    {6, 150}, {7, 500}, {8, 500},         {17, 3},  {22, 20}};
  for (const auto& [position, value] : values) info.Put(position, Json::FromInt(value));
  DispatchPlayerReply(session, "get_player_info", info);
  Json assistant = ZeroBody(33);
  const std::pair<std::size_t, int64_t> counts[] = {{0, 321}, {1, 45000}, {2, 700}, {3, 88},
                                                    {4, 5},   {5, 9},     {16, 12}, {17, 3725}};
  for (const auto& [position, value] : counts) assistant.Put(position, Json::FromInt(value));
  DispatchPlayerReply(session, "get_game_assistant_info", assistant);
  session.counters.dailyQuestCount = 4;
  session.player.statePoints = 66;
  // -1 shows as 00:00:00, and 360000 seconds as 100:00:00, since hours go past 24.
  session.countdowns[campWarCooldown] = -1;
  session.countdowns[worldBossCountdown] = 360000;
  RefreshStatusPanel(session);

  EXPECT_EQ(Text("BasicLabel1"), "云中鹤\n\n45-[剑灵]\n\n");
  EXPECT_EQ(Text("BasicLabel2"), "880\n\n1亿5000万\n\n321\n\n45000\n\n700\n\n88\n\n");
  EXPECT_EQ(Text("BasicLabel3"), "5/9\n\n4\n\n12\n\n66");
  EXPECT_EQ(Text("ArenaTimeLabel"), "01:02:05");
  EXPECT_EQ(Text("CampTimeLabel"), "00:00:00");
  EXPECT_EQ(Text("BossTimeLabel"), "100:00:00");

  const struct {
    const char* name;
    const char* text;
    double share;
    int picture;
  } gauges[] = {
      {"ExperienceGauge", "500/500", 1.0, 4},
      {"HealthGauge", "600/1200", 0.5, 12},
      {"PowerGauge", "150(+20)/200", 0.75, 2},
  };
  // The fill is the share times the gauge width, truncated, e.g. health 600/1200 fills half the
  // bar.
  for (const auto& g : gauges) {
    EXPECT_EQ(Gauge(g.name)->Text().toStdString(), g.text) << g.name;
    EXPECT_EQ(Gauge(g.name)->FillWidth(), static_cast<int>(g.share * Gauge(g.name)->width())) << g.name;
    EXPECT_EQ(Gauge(g.name)->PictureIndex(), g.picture) << g.name;
  }
}

// What the user reads off the panel: each caption with the one value that
// stands in its row, between it and the next caption to its right.
std::map<std::string, std::vector<std::string>> ValuesBesideCaptions(const QWidget& panel,
                                                                     const std::set<QString>& captions) {
  // Splits the visible direct children into captions, the labels whose text is one of the given
  // captions, and values, which are all the rest.
  std::vector<const QWidget*> captionWidgets, valueWidgets;
  for (const QWidget* widget : panel.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (widget->isHidden()) continue;
    const auto* label = qobject_cast<const QLabel*>(widget);
    (label && captions.count(label->text()) ? captionWidgets : valueWidgets).push_back(widget);
  }
  std::map<std::string, std::vector<std::string>> beside;
  // For each caption, the row ends at the nearest caption to its right whose box crosses this
  // caption's vertical centre, or else at the panel's right edge.
  for (const QWidget* caption : captionWidgets) {
    const QRect c = caption->geometry();
    int rowEnd = panel.width();
    for (const QWidget* other : captionWidgets) {
      if (other->x() > c.right() && other->geometry().contains(other->x(), c.center().y())) {
        rowEnd = std::min(rowEnd, other->x());
      }
    }
    std::vector<std::string>& values = beside[qobject_cast<const QLabel*>(caption)->text().toStdString()];
    for (const QWidget* value : valueWidgets) {
      const QRect v = value->geometry();
      // A value belongs to the caption when it starts right of the caption, before the row end,
      // and spans the caption's vertical centre.
      if (v.left() <= c.right() || v.left() >= rowEnd) continue;
      if (c.center().y() < v.top() || c.center().y() > v.bottom()) continue;
      const auto* gauge = qobject_cast<const StatusGauge*>(value);
      values.push_back((gauge ? gauge->Text() : qobject_cast<const QLabel*>(value)->text()).toStdString());
    }
  }
  return beside;
}

// Sets every player field directly, then, at the base font size and at twice that size, checks
// that each of the 22 captions has exactly its own value beside it and that no widget overlaps
// another, leaves the panel or is too small for its text.
TEST_F(StatusPanelTest, EveryCaptionHasItsOwnValueBesideItAtAnyFontSize) {
  const std::pair<const char*, const char*> expected[] = {
      {"昵    称：", "云中鹤"},    {"等    级：", "45-[剑灵]"},    {"经    验：", "3500000/9000000"},
      {"生    命：", "600/1200"},  {"体    力：", "150(+20)/200"}, {"元    宝：", "880"},
      {"铜    钱：", "1亿5000万"}, {"排    名：", "321"},          {"战    力：", "45000"},
      {"声    望：", "700"},       {"阅    历：", "88"},           {"伙    伴：", "5/9"},
      {"日常任务：", "4"},         {"挑战次数：", "12"},           {"境 界 点：", "66"},
      {"练功时间：", "00:00:01"},  {"竞技时间：", "00:00:02"},     {"神秘商人：", "00:00:03"},
      {"战斗时间：", "00:00:04"},  {"仙旅奇缘：", "00:00:05"},     {"阵营时间：", "00:00:06"},
      {"BOSS时间：", "100:00:00"},
  };
  PlayerRecord& p = session.player;
  p.nickname = "云中鹤";
  p.level = 45;
  p.jobId = 3;
  p.experience = 3'500'000;
  p.maxExperience = 9'000'000;
  p.health = 600;
  p.maxHealth = 1200;
  p.power = 150;
  p.extraPower = 20;
  p.ingot = 880;
  p.coins = 150'000'000;
  p.rank = 321;
  p.combatPower = 45000;
  p.fame = 700;
  p.skillPoints = 88;
  p.partnerCount = 5;
  p.partnerMax = 9;
  p.statePoints = 66;
  session.counters.dailyQuestCount = 4;
  session.counters.challengeCount = 12;
  // The six slots get 1 to 6 in this order, matching the clocks from 练功时间 at 00:00:01 to 阵营时间 at
  // 00:00:06.
  const CountdownSlot slots[] = {practiceCountdown, arenaCountdown,  merchantCountdown,
                                 warCooldown,       travelCountdown, campWarCooldown};
  for (std::size_t i = 0; i < std::size(slots); ++i) session.countdowns[slots[i]] = static_cast<int32_t>(i + 1);
  session.countdowns[worldBossCountdown] = 360000;

  std::set<QString> captions;
  for (const auto& [caption, value] : expected) captions.insert(QString::fromUtf8(caption));
  const double basePoints = panel_->font().pointSizeF();
  for (const double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    QFont font = panel_->font();
    font.setPointSizeF(basePoints * scale);
    panel_->setFont(font);
    RefreshStatusPanel(session);
    LayOut();

    const auto beside = ValuesBesideCaptions(*panel_, captions);
    // One entry per caption: a caption that is hidden or missing would shrink the map.
    ASSERT_EQ(beside.size(), std::size(expected));
    for (const auto& [caption, value] : expected) {
      EXPECT_EQ(beside.at(caption), std::vector<std::string>{value}) << caption;
    }

    // Nothing covers anything else, nothing leaves the panel, and every
    // text fits its widget.
    const QList<QWidget*> widgets = panel_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Metrics of the scaled font, the one the panel now uses.
    const QFontMetrics metrics(font);
    for (qsizetype i = 0; i < widgets.size(); ++i) {
      const QRect a = widgets[i]->geometry();
      const std::string name = widgets[i]->objectName().toStdString();
      EXPECT_TRUE(panel_->contentsRect().contains(a)) << name;
      for (qsizetype j = i + 1; j < widgets.size(); ++j) {
        EXPECT_FALSE(a.intersects(widgets[j]->geometry()))
            << name << " overlaps " << widgets[j]->objectName().toStdString();
      }
      const auto* gauge = qobject_cast<const StatusGauge*>(widgets[i]);
      const auto* label = qobject_cast<const QLabel*>(widgets[i]);
      const QString text = gauge ? gauge->Text() : label ? label->text() : QString();
      // The width must hold the text's advance in the scaled font, and the height one line.
      EXPECT_GE(a.width(), metrics.horizontalAdvance(text)) << name;
      EXPECT_GE(a.height(), metrics.height()) << name;
    }
  }
}

// Fill widths on a 113-wide bar: a zero or negative maximum and a negative value give 0, overflow
// is capped at 113, and parts round down, e.g. 199 × 113 / 200 = 112.435 gives 112 and 1 × 113 /
// 200 = 0.565 gives 0.
TEST_F(StatusPanelTest, GaugesStayInsideTheirBar) {
  struct Case {
    int64_t value, maximum;
    int fill;
  } cases[] = {
      {0, 0, 0}, {50, 0, 0}, {50, -3, 0}, {250, 200, 113}, {-5, 200, 0}, {1, 200, 0}, {199, 200, 112},
  };
  StatusGauge* gauge = Gauge("HealthGauge");
  gauge->resize(113, 16);
  for (const Case& c : cases) {
    DrawStatusGauge(gauge, c.value, c.maximum, "t", 12);
    EXPECT_EQ(gauge->FillWidth(), c.fill) << c.value << "/" << c.maximum;
  }
  // Rendering into a pixmap runs the paint code on the last reading drawn.
  gauge->grab();  // paints without complaint at every reading
}

// A nickname with markup must show literally, and every label of the panel is checked for
// PlainText, not only the name's.
TEST_F(StatusPanelTest, ServerTextIsShownAsPlainText) {
  session.player.nickname = "<b>hero</b>";
  RefreshStatusPanel(session);
  // With no job set, the level reads 0 and the job name -.
  EXPECT_EQ(Text("BasicLabel1"), "<b>hero</b>\n\n0-[-]\n\n");
  // Every label of the panel, the name's among them.
  bool nameShown = false;
  for (const QLabel* label : panel_->findChildren<QLabel*>()) {
    EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
    nameShown = nameShown || label->text() == "<b>hero</b>";
  }
  EXPECT_TRUE(nameShown);
}

// A name of any length leaves the panel as wide as it opened: the cell
// shows what fits and the whole name as its tool tip.
TEST_F(StatusPanelTest, ALongNameIsElidedAndThePanelKeepsItsWidth) {
  // The first line of BasicLabel1, which holds the name.
  QLabel* name = panel_->findChild<QLabel*>(QStringLiteral("BasicLabel1Line1"));
  ASSERT_NE(name, nullptr);
  LayOut();
  const int opened = panel_->width();
  const auto showName = [&](const QString& nickname) {
    session.player.nickname = nickname.toStdString();
    RefreshStatusPanel(session);
    LayOut();
    // Paints the panel before its width is read.
    panel_->grab();
    return panel_->width();
  };
  EXPECT_EQ(showName(QStringLiteral("云中鹤")), opened);
  EXPECT_EQ(name->toolTip(), QString());

  // The panel reserves the value column for a name of ten characters: such
  // a name shows whole; one of sixty is cut at that width, and the panel is
  // as wide either way.
  const auto* grid = qobject_cast<QGridLayout*>(panel_->layout());
  ASSERT_NE(grid, nullptr);
  // Column 1 holds the values, and its minimum width is the space kept for the name.
  const int reserved = grid->columnMinimumWidth(1);
  // Ten copies of one wide character must fit in that width.
  ASSERT_GE(reserved, name->fontMetrics().horizontalAdvance(QString(10, QChar(0x9E64))));
  EXPECT_EQ(showName(QString(10, QChar(0x9E64))), opened);
  EXPECT_EQ(name->toolTip(), QString()) << "ten characters show whole";
  const QString longName = QString(60, QChar(0x9E64));
  EXPECT_EQ(showName(longName), opened);
  EXPECT_LE(name->width(), reserved);
  // The label keeps the whole name as its text; only what is drawn is cut, and the tool tip
  // carries the full name.
  EXPECT_EQ(name->text(), longName);
  EXPECT_EQ(name->toolTip(), longName);
}

// Only rows whose second element is a text give a name: row 4 holds a number, and 0, 12, -1 and 5
// have no row, so all of these give -.
TEST_F(StatusPanelTest, JobNamesComeFromTheRolesTable) {
  const struct {
    int32_t jobId;
    const char* name;
  } cases[] = {{3, "剑灵"}, {11, "飞羽"}, {0, "-"}, {12, "-"}, {-1, "-"}, {5, "-"}, {4, "-"}};
  for (const auto& c : cases) EXPECT_EQ(RoleJobName(c.jobId), c.name) << c.jobId;
}

// Amounts split into 亿 (10^8) and 万 (10^4) parts, leaving out zero parts, and zero or negative
// amounts give an empty text, e.g. 1234567890123 = 12345 × 10^8 + 6789 × 10^4 + 123.
TEST(StatusPanelAmounts, CoinsInUnitsOfTenThousandAndHundredMillion) {
  const struct {
    int64_t amount;
    const char* text;
  } cases[] = {
      {0, ""},
      {-7, ""},
      {9999, "9999"},
      {10000, "1万"},
      {12345, "1万2345"},
      {100'000'000, "1亿"},
      {100'000'005, "1亿5"},
      {150'000'000, "1亿5000万"},
      {1'234'567'890'123, "12345亿6789万123"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatAmountWithUnits(c.amount), c.text) << c.amount;
}

// Hours are not wrapped: 100000 s = 27 h 46 min 40 s, and the largest int32 gives 596523 hours.
TEST(StatusPanelClock, SecondsAsClockText) {
  const struct {
    int32_t seconds;
    const char* text;
  } cases[] = {{-5, "00:00:00"},
               {0, "00:00:00"},
               {65, "00:01:05"},
               {3725, "01:02:05"},
               {100000, "27:46:40"},
               {360000, "100:00:00"},
               {2147483647, "596523:14:07"}};
  for (const auto& c : cases) EXPECT_EQ(ConvertSecondsText(c.seconds), c.text) << c.seconds;
}

// A missing or non-numeric field counts as 0, a text without three fields or with an overflowing
// hour gives 00:00:00, fields past the third are dropped, and the result never goes below
// 00:00:00.
TEST(StatusPanelClock, ClockTextOneSecondEarlier) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      {"00:00:10", "00:00:09"}, {"1:0:0", "00:59:59"},           {"100:00:00", "99:59:59"}, {"00:00:00", "00:00:00"},
      {"-", "00:00:00"},        {"12:30", "00:00:00"},           {"a:01:05", "00:01:04"},   {"01:02:03:04", "01:02:02"},
      {"", "00:00:00"},         {"99999999999:0:0", "00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecrementClockText(c.before), c.after) << c.before;
}

// Each of the five labels follows the DecrementClockText rules, except that an empty label stays
// empty; the camp and boss labels are not touched.
TEST_F(StatusPanelTest, TheSecondTicksFiveLabelsAndLeavesCampAndBoss) {
  SetText("PracticeTimeLabel", "00:00:10");
  SetText("ArenaTimeLabel", "1:0:0");
  SetText("MerchantTimeLabel", "00:00:00");
  SetText("BattleTimeLabel", "");
  SetText("TravelTimeLabel", "-");
  SetText("CampTimeLabel", "00:05:00");
  SetText("BossTimeLabel", "00:05:00");
  TickStatusPanelCountdowns();
  EXPECT_EQ(Text("PracticeTimeLabel"), "00:00:09");
  EXPECT_EQ(Text("ArenaTimeLabel"), "00:59:59");
  EXPECT_EQ(Text("MerchantTimeLabel"), "00:00:00");
  EXPECT_EQ(Text("BattleTimeLabel"), "");
  EXPECT_EQ(Text("TravelTimeLabel"), "00:00:00");
  EXPECT_EQ(Text("CampTimeLabel"), "00:05:00");
  EXPECT_EQ(Text("BossTimeLabel"), "00:05:00");
}

// A reply packet with its length field, by the installed description.
std::string ReplyPacket(const char* module, const char* action, const char* values) {
  // Reads the action's response type list and its module and action numbers from the installed
  // description.
  const Json entry = G().protocol.moduleTable.Get(module).Get("Object").Get(action);
  const EncodedBody body = EncodeTypedValues(Json::Parse(values), entry.Get("response"));
  EXPECT_EQ(body.refusal, EncodeRefusal::None) << action;
  ByteStream packet;
  // The length counts the two id bytes plus the body, not the 4-byte field itself, e.g. a 10-byte
  // body writes 12.
  packet.WriteInt(static_cast<int32_t>(2 + body.bytes.size()));
  packet.WriteByte(entry.Get("module").AsInt32());
  packet.WriteByte(entry.Get("action").AsInt32());
  packet.WriteBytes(body.bytes);
  return packet.GetData();
}

// The same five packets, fed once as one buffer and once one at a time, must leave every label and
// gauge showing the same.
TEST_F(StatusPanelTest, ABurstOfPlayerPacketsShowsWhatTheSamePacketsShowOneByOne) {
  test::InstallProtocolSource();
  G().protocol.statusCodeTable = Json::Parse(kPlayerStatusCodes);
  RegisterReplyDispatcher("Mod_Player_Base", DispatchPlayerReply);
  int refreshes = 0;
  // Counts the panel refreshes that player packets trigger.
  SetPlayerPacketHook([&refreshes](SessionContext& s) {
    ++refreshes;
    RefreshStatusPanel(s);
  });
  const std::vector<std::string> packets = {
      ReplyPacket("Mod_Player_Base", "get_player_info",
                  R"(["云中鹤",45,880,150000000,600,1200,150,500,500,0,0,0,0,0,0,0,0,3,0,0,0,0,20,0,0,0,0,0,0,0,0])"),
      ReplyPacket("Mod_Player_Base", "update_player_data", "[[[3,150012345],[4,900]]]"),
      ReplyPacket("Mod_Town_Base", "player_count", "[]"),
      ReplyPacket("Mod_Player_Base", "update_player_data", "[[[2,999],[6,120],[7,250]]]"),
      ReplyPacket("Mod_Player_Base", "server_time", "[1384852736]"),
  };
  const auto shown = [this] {
    std::vector<std::string> texts;
    for (const QLabel* label : panel_->findChildren<QLabel*>()) texts.push_back(label->text().toStdString());
    for (const char* name : {"ExperienceGauge", "HealthGauge", "PowerGauge"}) {
      texts.push_back(Gauge(name)->Text().toStdString() + " " + std::to_string(Gauge(name)->FillWidth()));
    }
    return texts;
  };

  std::string burst;
  for (const std::string& packet : packets) burst += packet;
  // The whole burst refreshes the panel once, and the coins field of 150012345 shows as
  // 1亿5001万2345.
  SplitReceivedPackets(session, burst);
  const std::vector<std::string> afterBurst = shown();
  EXPECT_EQ(refreshes, 1);
  EXPECT_EQ(Text("BasicLabel2"), "999\n\n1亿5001万2345\n\n0\n\n0\n\n0\n\n0\n\n");
  EXPECT_EQ(Gauge("PowerGauge")->Text().toStdString(), "120(+20)/200");

  // Resets the session and the panel, so the one-by-one run starts from the same blank state.
  session = SessionContext();
  RefreshStatusPanel(session);
  refreshes = 0;
  // substr(4) drops the length field before routing; the four player packets each refresh, while
  // the Mod_Town_Base one does not.
  for (const std::string& packet : packets) RoutePacket(session, std::string_view(packet).substr(4));
  EXPECT_EQ(refreshes, 4);
  EXPECT_EQ(shown(), afterBurst);
}

// No panel has been created, so each entry point, including those given null widgets, must return
// without effect.
TEST(StatusPanelWithoutWindow, RefreshAndTickDoNothing) {
  SessionContext session;
  RefreshStatusPanel(session);
  TickStatusPanelCountdowns();
  TickCountdownLabel(nullptr);
  DrawStatusGauge(nullptr, 1, 2, "x", 4);
}

}  // namespace
}  // namespace yz::test
