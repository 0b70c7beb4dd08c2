// The settings window as a whole: every control of its table shows and
// stores its field, the conversions' edge cases, the OK button's refusal
// and failures, and the guard against a session replaced behind its back.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <utility>

#include "engine/settings_window/settings_controls.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "settings_window_fixture.h"
#include "shell/main_window.h"
#include "support/log_lines.h"
#include "support/signal_frames.h"

namespace yz::test {
namespace {

// Builds a separate SessionContext that points only at the same account file and loads it, so the
// result holds just what the file kept, independent of the live settings; the tests use it to
// stand in for the next login.
AutoPlaySettings ReloadedFromFile() {
  SessionContext fresh;
  fresh.settings.iniPath = G().session.settings.iniPath;
  LoadAccountSettings(fresh);
  return fresh.settings;
}

// Which field each control shows and stores, and the key that keeps it in
// the account's file, written out from the window's description rather
// than taken from its own table.
enum class Shown { Tick, Int, Text, Time, Index, IndexPlus1, Value };

using FieldText = std::function<std::string(const AutoPlaySettings&)>;

// The AsText overloads give every field one comparable text form: flags as "1" or "0", integers in
// decimal, strings unchanged, the same forms the round trip builds its expected values in.
std::string AsText(bool value) { return value ? "1" : "0"; }
std::string AsText(int32_t value) { return std::to_string(value); }
std::string AsText(const std::string& value) { return value; }

// Wraps a pointer to a member so that one table row can read its field from any AutoPlaySettings,
// both the live session's and a copy reloaded from the file.
template <typename T>
FieldText Field(T AutoPlaySettings::*member) {
  return [member](const AutoPlaySettings& s) { return AsText(s.*member); };
}
// Reads one element of a OneBasedArray member, indexing the array with element as given;
// Element(&S::travelPriority, 1) reads index 1, matching the "_1" suffix of its key.
template <typename T, std::size_t N>
FieldText Element(OneBasedArray<T, N> AutoPlaySettings::*member, std::size_t element) {
  return [member, element](const AutoPlaySettings& s) { return AsText((s.*member)[element]); };
}

struct ControlField {
  // Object name that Control<> looks the widget up by.
  const char* control;
  // Decides how the round trip changes the control and how the value its field must then hold is
  // derived.
  Shown shown;
  const char* key;  // in [基本设置]; nullptr for a field the file never keeps
  // Reader that turns the row's field into text, used for the live settings and the reloaded copy
  // alike.
  FieldText field;
};

// A function-local static, so the table is built once and the row pointers kept in the round
// trip's expected list stay valid for the whole test.
const std::vector<ControlField>& ControlFields() {
  using S = AutoPlaySettings;
  using K = Shown;
  // Row order matters to the round trip: each row's position sets the value its control receives,
  // so reordering rows changes the expected numbers, texts and times but not the outcome.
  static const std::vector<ControlField> rows = {
      {"SoundAlertCheck", K::Tick, "声音提示", Field(&S::soundAlert)},
      {"ReconnectCheck", K::Tick, "自动重连", Field(&S::autoReconnect)},
      {"ReconnectLimitEdit", K::Int, "重连次数", Field(&S::reconnectLimit)},
      {"ReconnectPauseEdit", K::Int, "暂停时间", Field(&S::reconnectPauseMinutes)},
      {"PracticeCheck", K::Tick, "自动练功", Field(&S::autoPractice)},
      {"ClaimRewardsCheck", K::Tick, "自动领奖", Field(&S::autoClaimRewards)},
      {"ResearchCheck", K::Tick, "自动奇术", Field(&S::autoResearch)},
      {"FreeFateHuntCheck", K::Tick, "自动免费猎命", Field(&S::autoFreeFateHunt)},
      {"TravelEventCheck", K::Tick, "自动仙旅奇缘", Field(&S::autoTravelEvent)},
      {"TravelPriorityBox1", K::IndexPlus1, "仙旅优先_1", Element(&S::travelPriority, 1)},
      {"TravelPriorityBox2", K::IndexPlus1, "仙旅优先_2", Element(&S::travelPriority, 2)},
      {"TravelPriorityBox3", K::IndexPlus1, "仙旅优先_3", Element(&S::travelPriority, 3)},
      {"TravelPriorityBox4", K::IndexPlus1, "仙旅优先_4", Element(&S::travelPriority, 4)},
      {"HeavenlyFortuneCheck", K::Tick, nullptr, Field(&S::heavenlyFortune)},
      {"LuckyRollCheck", K::Tick, "自动吉星高照", Field(&S::autoLuckyRoll)},
      {"ZodiacCheck", K::Tick, "自动十二生肖", Field(&S::autoZodiac)},
      {"ZodiacDefeatEdit", K::Int, "生肖战败次数", Field(&S::zodiacDefeatLimit)},
      {"PeachCheck", K::Tick, "自动摘仙桃", Field(&S::autoPeach)},
      {"PeachReserveBox", K::Index, "仙桃剩余", Field(&S::peachReserve)},
      {"MainQuestsCheck", K::Tick, "自动主线任务", Field(&S::autoMainQuests)},
      {"SideQuestsCheck", K::Tick, "自动支线任务", Field(&S::autoSideQuests)},
      {"EliteQuestsCheck", K::Tick, "自动精英任务", Field(&S::autoEliteQuests)},
      {"SkipQuestRewardsCheck", K::Tick, "不领任务奖励", Field(&S::skipQuestRewards)},
      {"SendFlowersCheck", K::Tick, "自动送花", Field(&S::autoSendFlowers)},
      {"FlowerAmountBox", K::IndexPlus1, "送花数量", Field(&S::flowerAmount)},
      {"FlowerTargetEdit", K::Text, "送花玩家", Field(&S::flowerTarget)},
      {"FactionIncenseCheck", K::Tick, "自动帮派祭神", Field(&S::autoFactionIncense)},
      {"FactionIncenseKindBox", K::IndexPlus1, "祭神类别", Field(&S::factionIncenseKind)},
      {"WorshipCheck", K::Tick, "自动祭拜关公", Field(&S::autoWorship)},
      {"WorshipKindBox", K::IndexPlus1, "祭拜类别", Field(&S::worshipIncenseKind)},
      {"SevenStarSealCheck", K::Tick, "自动七星封魔", Field(&S::autoSevenStarSeal)},
      {"FactionLuckyRollCheck", K::Tick, "自动吉星高照帮派", Field(&S::autoFactionLuckyRoll)},
      {"FarmCheck", K::Tick, "自动药园种植", Field(&S::autoFarm)},
      {"SeedRefreshTreeBox", K::Index, "刷新品质类", Field(&S::seedRefreshTree)},
      {"SeedRefreshCountEdit", K::Int, "刷新品质数", Field(&S::seedRefreshCount)},
      {"DewPurchaseEdit", K::Int, "仙露购买数", Field(&S::dewPurchaseCount)},
      {"ExpTreePartner1Box", K::Value, "经验树伙伴", Field(&S::expTreePartner1)},
      {"ExpTreePartner2Box", K::Value, "经验树伙伴2", Field(&S::expTreePartner2)},
      {"TowerCheck", K::Tick, "自动六道", Field(&S::autoTower)},
      {"TowerSellBox", K::Index, "六道出售", Field(&S::towerSellMode)},
      {"TowerHold25Check", K::Tick, "六道卡25", Field(&S::towerHoldAt25)},
      {"TowerDefeatEdit", K::Int, "六道战败次数", Field(&S::towerDefeatLimit)},
      {"TowerTimedCheck", K::Tick, "六道定时", Field(&S::towerTimed)},
      {"TowerTimeEdit", K::Time, "六道时间", Field(&S::towerTime)},
      {"NineRegionsCheck", K::Tick, "自动九界", Field(&S::autoNineRegions)},
      {"NineRegionsDefeatEdit", K::Int, "九界战败次数", Field(&S::nineRegionsDefeatLimit)},
      {"NineRegionsTimedCheck", K::Tick, "九界定时", Field(&S::nineRegionsTimed)},
      {"NineRegionsTimeEdit", K::Time, "九界时间", Field(&S::nineRegionsTime)},
      {"ArenaCheck", K::Tick, "自动竞技", Field(&S::autoArena)},
      {"ArenaLevelEdit", K::Int, "竞技等级", Field(&S::arenaLevelMargin)},
      {"ArenaPositionBox", K::IndexPlus1, "竞技位置", Field(&S::arenaPosition)},
      {"ArenaRankEdit", K::Int, "竞技排名", Field(&S::arenaRankLimit)},
      {"ArenaTimedCheck", K::Tick, "竞技定时", Field(&S::arenaTimed)},
      {"ArenaTimeEdit", K::Time, "竞技时间", Field(&S::arenaTime)},
      {"ArenaFailEdit", K::Int, "竞技失败次数", Field(&S::arenaFailLimit)},
      {"ArenaReserveEdit", K::Int, "竞技预留次数", Field(&S::arenaReserveCount)},
      {"HeroMissionCheck", K::Tick, "自动英雄副本", Field(&S::autoHeroMission)},
      {"HeroStartTownBox", K::Value, "英雄副本起始", Field(&S::heroMissionStartTown)},
      {"HeroTimedCheck", K::Tick, "英雄定时", Field(&S::heroMissionTimed)},
      {"HeroTimeEdit", K::Time, "英雄时间", Field(&S::heroMissionTime)},
      {"HeroSellDropsCheck", K::Tick, "英雄物品", Field(&S::heroMissionSellDrops)},
      {"MainMissionCheck", K::Tick, "自动主线副本", Field(&S::autoMainMission)},
      {"MainMissionBox", K::Value, "主线副本ID", Field(&S::mainMissionId)},
      {"MainRunPowerEdit", K::Int, "主线执行体力", Field(&S::mainMissionRunPower)},
      {"MainReservePowerEdit", K::Int, "主线体力", Field(&S::mainMissionReservePower)},
      {"MainTimedCheck", K::Tick, "主线定时", Field(&S::mainMissionTimed)},
      {"MainTimeEdit", K::Time, "主线时间", Field(&S::mainMissionTime)},
      {"MainSellDropsCheck", K::Tick, "主线物品", Field(&S::mainMissionSellDrops)},
      {"MerchantBuyCheck", K::Tick, "自动神秘购买", Field(&S::autoMerchantBuy)},
      {"MerchantOtherEdit", K::Text, "神秘其他", Field(&S::merchantOtherNames)},
      {"FactionWarCheck", K::Tick, "自动帮战", Field(&S::autoFactionWar)},
      {"MultiMissionCheck", K::Tick, "自动多人副本", Field(&S::autoMultiMission)},
      {"MultiMissionOwnTeamCheck", K::Tick, "多人副本队伍", Field(&S::multiMissionOwnTeam)},
      {"MultiMissionLeaveCheck", K::Tick, "多人副本离队", Field(&S::multiMissionLeaveOnTimeout)},
      {"CampWarCheck", K::Tick, "自动群英战", Field(&S::autoCampWar)},
      {"CampWarInsightInspireCheck", K::Tick, "群英战阅历鼓舞", Field(&S::campWarInsightInspire)},
      {"CampWarIngotInspireCheck", K::Tick, "群英战元宝鼓舞", Field(&S::campWarIngotInspire)},
      {"Boss1Check", K::Tick, "自动世界BOSS_1", Element(&S::worldBossEnabled, 1)},
      {"Boss2Check", K::Tick, "自动世界BOSS_2", Element(&S::worldBossEnabled, 2)},
      {"Boss3Check", K::Tick, "自动世界BOSS_3", Element(&S::worldBossEnabled, 3)},
      {"Boss1InsightInspireCheck", K::Tick, "BOSS阅历鼓舞_1", Element(&S::worldBossInsightInspire, 1)},
      {"Boss2InsightInspireCheck", K::Tick, "BOSS阅历鼓舞_2", Element(&S::worldBossInsightInspire, 2)},
      {"Boss3InsightInspireCheck", K::Tick, "BOSS阅历鼓舞_3", Element(&S::worldBossInsightInspire, 3)},
      {"Boss1IngotInspireCheck", K::Tick, "BOSS元宝鼓舞_1", Element(&S::worldBossIngotInspire, 1)},
      {"Boss2IngotInspireCheck", K::Tick, "BOSS元宝鼓舞_2", Element(&S::worldBossIngotInspire, 2)},
      {"Boss3IngotInspireCheck", K::Tick, "BOSS元宝鼓舞_3", Element(&S::worldBossIngotInspire, 3)},
      {"AutoFormationCheck", K::Tick, "自动换阵", Field(&S::autoFormation)},
  };
  // The same vector every call, so ControlFields() can be walked more than once within a test.
  return rows;
}

// The file's text for a field's value: flags as "真"/"假", the rest as is.
std::string StoredText(Shown shown, const std::string& value) {
  // Only flag rows are translated; an Int row whose expected value is "1017" is looked for as
  // "1017" in the file, unchanged.
  if (shown == Shown::Tick) return value == "1" ? "真" : "假";
  return value;
}

TEST_F(SettingsWindowTest, EveryControlStoresWhatTheUserChangedAndTheFileKeepsIt) {
  // Every control below must exist, so the test stops at once if the window did not open.
  ASSERT_NE(Open(), nullptr);
  // Each control changed as a user would, with the value its field must
  // then hold.
  std::vector<std::pair<const ControlField*, std::string>> expected;
  // Numbers the rows from 1 so each number, text and time control gets a value of its own, and a
  // field stored into the wrong key shows as a mismatch.
  int counter = 0;
  for (const ControlField& row : ControlFields()) {
    SCOPED_TRACE(row.control);
    ++counter;
    std::string value;
    switch (row.shown) {
      case Shown::Tick: {
        QCheckBox* check = Control<QCheckBox>(row.control);
        // Flips the tick whatever its starting state, so every check is really changed, and the
        // expected value is read back after the flip.
        check->setChecked(!check->isChecked());
        value = check->isChecked() ? "1" : "0";
        break;
      }
      case Shown::Int:
        // Numbers are 1000 plus the row's position; the third row, ReconnectLimitEdit, gets
        // "1003".
        value = std::to_string(1000 + counter);
        Control<QLineEdit>(row.control)->setText(QString::fromStdString(value));
        break;
      case Shown::Text:
        // Texts are "文" plus the position, so FlowerTargetEdit at position 26 gets "文26".
        value = "文" + std::to_string(counter);
        Control<QLineEdit>(row.control)->setText(QString::fromStdString(value));
        break;
      case Shown::Time: {
        char text[8];
        // Hours come from counter % 24 and minutes from counter % 60, always two digits each, so
        // the six bytes fit the buffer; TowerTimeEdit at position 44 gets "20:44".
        std::snprintf(text, sizeof text, "%02d:%02d", counter % 24, counter % 60);
        value = text;
        Control<QLineEdit>(row.control)->setText(QString::fromStdString(value));
        break;
      }
      case Shown::Index:
      case Shown::IndexPlus1:
      case Shown::Value: {
        QComboBox* box = Control<QComboBox>(row.control);
        // A box with a single item could not be changed to a different value, so such a box ends
        // the test here.
        ASSERT_GT(box->count(), 1);
        // Moves to the next item, wrapping at the end: index 2 of three items goes to 0, and a box
        // with nothing selected (-1) goes to 0.
        const int index = (box->currentIndex() + 1) % box->count();
        box->setCurrentIndex(index);
        // Index rows store the index itself, IndexPlus1 rows store it counted from 1, and Value
        // rows store the item's data, such as a role id, rather than its position.
        value = std::to_string(row.shown == Shown::Index        ? index
                               : row.shown == Shown::IndexPlus1 ? index + 1
                                                                : box->itemData(index).toInt());
        break;
      }
    }
    // Keeps a pointer into the static table together with the value that row's field must hold
    // after OK.
    expected.emplace_back(&row, value);
  }
  // The radio groups: arena mode 1, 2 or 3 by its radio, and whether the
  // highest mission is swept.
  QRadioButton* arenaRadio2 = Control<QRadioButton>("ArenaModeRadio2");
  // Radio 2 must start unticked, or ticking it would change nothing and the arena mode check would
  // prove nothing.
  ASSERT_FALSE(arenaRadio2->isChecked());
  arenaRadio2->setChecked(true);
  QRadioButton* custom = Control<QRadioButton>("MainCustomRadio");
  QRadioButton* highest = Control<QRadioButton>("MainHighestRadio");
  // Ticks whichever of the two mission radios is not ticked, so the stored flag must end up as the
  // opposite of wasHighest.
  const bool wasHighest = highest->isChecked();
  (wasHighest ? custom : highest)->setChecked(true);
  // Every third merchant group changes its tick.
  QListWidget* groups = Control<QListWidget>("MerchantGroupList");
  // Items 0, 3, …, 27 are flipped; the map key is i + 1 because merchantGroups and the 神秘清单_ keys
  // count from 1.
  ASSERT_EQ(groups->count(), 30);
  std::map<int, bool> groupTicks;
  for (int i = 0; i < groups->count(); i += 3) {
    QListWidgetItem* item = groups->item(i);
    item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    groupTicks[i + 1] = item->checkState() == Qt::Checked;
  }
  // A material, and the default plan's tick.
  Control<QComboBox>("MaterialSetBox")->setCurrentIndex(1);
  Control<QLineEdit>("MaterialCountEdit")->setText("3");
  Click("AddMaterialButton");
  QListWidgetItem* firstPlan = Control<QListWidget>("FormationList")->item(0);
  // The default plan starts ticked, so unticking it is a real change that must reach the file as a
  // false first element.
  ASSERT_EQ(firstPlan->checkState(), Qt::Checked);
  firstPlan->setCheckState(Qt::Unchecked);

  Click("OkButton");
  // A successful OK shows exactly one dialog, the confirmation.
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "保存完成！");
  EXPECT_EQ(dialogs_.shown[0].caption, "提示");
  // Runs pending deferred deletions so that a window closed by deleteLater is really gone before
  // TheSettingsWindow() is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TheSettingsWindow(), nullptr) << "a successful OK closes the window";

  const std::string& path = Settings().iniPath;
  // The default "<absent>" makes a missing key fail the comparison instead of matching an empty
  // stored value.
  const auto inFile = [&path](const std::string& key) { return ReadIniString(path, "基本设置", key, "<absent>"); };
  const AutoPlaySettings reloaded = ReloadedFromFile();
  // Each row is checked three ways: the live field, the file's text under its key, and the field
  // after reloading the file.
  for (const auto& [row, value] : expected) {
    EXPECT_EQ(row->field(Settings()), value) << row->control;
    if (row->key) {
      EXPECT_EQ(inFile(row->key), StoredText(row->shown, value)) << row->control << " " << row->key;
      EXPECT_EQ(row->field(reloaded), value) << row->control << " after the next login";
    } else {
      // A row without a key must read back as its default "0" after reloading, whatever the window
      // set in memory.
      EXPECT_EQ(row->field(reloaded), "0") << row->control << " is never stored";
    }
  }
  // Ticking the second radio stores arena mode 2, both in memory and as the file's 竞技模式 text.
  EXPECT_EQ(Settings().arenaMode, 2);
  EXPECT_EQ(inFile("竞技模式"), "2");
  EXPECT_EQ(Settings().mainMissionHighest, !wasHighest);
  // The mission flag is written as 真 or 假 like the table's flags.
  EXPECT_EQ(inFile("主线最高副本"), wasHighest ? "假" : "真");
  // Only the flipped groups are checked; their one-based numbers index merchantGroups directly and
  // name the 神秘清单_ key.
  for (const auto& [element, ticked] : groupTicks) {
    EXPECT_EQ(Settings().merchantGroups[static_cast<std::size_t>(element)], ticked) << element;
    EXPECT_EQ(inFile("神秘清单_" + std::to_string(element)), ticked ? "真" : "假") << element;
  }
  // The material list lasts for the session only.
  EXPECT_EQ(Settings().materialTargets.ToText(), "[[501,false,3]]");
  EXPECT_TRUE(reloaded.materialTargets.IsEmpty());
  // Plan 1 comes back from the file with its tick cleared, so the untick was written as well as
  // kept in memory.
  EXPECT_EQ(reloaded.formationPlans.Get("1").ToText(), "[false,7,1,2,3,0,0,0,0,0,0]");
}

// The table above names every control that carries a setting, so none is
// left out of the round trip.
TEST_F(SettingsWindowTest, TheRoundTripCoversEveryControlWithASetting) {
  // Starts with the controls checked outside the table: the radios, the town box and the lists,
  // whose values the round trip checks by hand.
  std::set<std::string> covered = {"ArenaModeRadio1",   "ArenaModeRadio2", "ArenaModeRadio3",
                                   "MainHighestRadio",  "MainCustomRadio", "MainTownBox",
                                   "MerchantGroupList", "MaterialList",    "FormationList"};
  // insert(...).second fails on a table row naming a control twice, or one already in the
  // hand-written list.
  for (const ControlField& row : ControlFields()) EXPECT_TRUE(covered.insert(row.control).second) << row.control;
  // Every row of the window's own control table that binds a setting must be named by one of the
  // two lists.
  for (const ControlRow& row : SettingsControls().rows) {
    if (row.shows.binding != Binding::None) {
      EXPECT_TRUE(covered.count(row.name)) << row.name;
    }
  }
}

TEST_F(SettingsWindowTest, ControlsCarryTheirNamesAndThePagesStandInOrder) {
  ASSERT_NE(Open(), nullptr);
  std::set<std::string> names;
  for (const ControlRow& row : SettingsControls().rows) {
    // Rows with an empty name are skipped; every named row must be unique and must resolve to a
    // live widget.
    if (*row.name == '\0') continue;
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate control " << row.name;
    EXPECT_NE(Control<QWidget>(row.name), nullptr);
  }
  const auto* tabs = Control<QTabWidget>("SettingsTabs");
  // Six tabs, with the first and last checked by caption, so a reordered page fails here.
  ASSERT_EQ(tabs->count(), 6);
  EXPECT_EQ(tabs->tabText(0), "基础设置");
  EXPECT_EQ(tabs->tabText(5), "换阵设置");
  EXPECT_EQ(Control<QComboBox>("SkillBox")->count(), 25);
  EXPECT_EQ(Control<QListWidget>("MerchantGroupList")->count(), kMerchantGroupCount);
  EXPECT_EQ(Control<QListWidget>("FormationList")->count(), kFormationPlanCount);
}

TEST_F(SettingsWindowTest, CaptionNamesThePlayer) {
  // The caption ends with the session's player name, and with nothing after " - " when that name
  // is empty.
  EXPECT_EQ(Open()->windowTitle(), "游戏挂机设置 - 甲");
  CloseWindow();
  G().session.connection.loginParams.playerName = "";
  EXPECT_EQ(Open()->windowTitle(), "游戏挂机设置 - ");
}

// The conversions' edge cases: what a setting shows and what OK stores back
// when the user leaves the control alone.
struct ConversionCase {
  const char* what;
  std::function<void(AutoPlaySettings&)> setUp;
  // Optional: a null shown skips checking the window, while stored is always called after OK.
  std::function<void(SettingsWindow*)> shown;
  std::function<void(const AutoPlaySettings&)> stored;
};

TEST_F(SettingsWindowTest, ConversionsShowAndStoreTheirEdgeCases) {
  // Each case sets one field before opening, checks what the window shows, presses OK untouched,
  // and checks what OK stored back.
  const std::vector<ConversionCase> cases = {
      {"arena mode 7 ticks the third radio and stores 3", [](auto& s) { s.arenaMode = 7; },
       [this](auto*) {
         EXPECT_FALSE(Control<QRadioButton>("ArenaModeRadio1")->isChecked());
         EXPECT_TRUE(Control<QRadioButton>("ArenaModeRadio3")->isChecked());
       },
       [](const auto& s) { EXPECT_EQ(s.arenaMode, 3); }},
      {"arena mode 2 ticks the second radio", [](auto& s) { s.arenaMode = 2; },
       [this](auto*) { EXPECT_TRUE(Control<QRadioButton>("ArenaModeRadio2")->isChecked()); },
       [](const auto& s) { EXPECT_EQ(s.arenaMode, 2); }},
      {"arena position 5 is the fifth place", [](auto& s) { s.arenaPosition = 5; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("ArenaPositionBox")->currentText(), "第五位"); },
       [](const auto& s) { EXPECT_EQ(s.arenaPosition, 5); }},
      {"travel priorities 0 and 5 select nothing and store 0",
       [](auto& s) {
         // travelPriority counts from 1: index 1 is the first box, index 2 the second.
         s.travelPriority[1] = 0;
         s.travelPriority[2] = 5;
       },
       [this](auto*) {
         EXPECT_EQ(Control<QComboBox>("TravelPriorityBox1")->currentIndex(), -1);
         EXPECT_EQ(Control<QComboBox>("TravelPriorityBox2")->currentIndex(), -1);
       },
       [](const auto& s) {
         EXPECT_EQ(s.travelPriority[1], 0);
         EXPECT_EQ(s.travelPriority[2], 0);
       }},
      {"a peach reserve with no item stores -1", [](auto& s) { s.peachReserve = 7; }, nullptr,
       [](const auto& s) { EXPECT_EQ(s.peachReserve, -1); }},
      {"an exp-tree partner not among the farm roles shows its number and is kept",
       [](auto& s) { s.expTreePartner1 = 42; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("ExpTreePartner1Box")->currentText(), "42"); },
       [](const auto& s) { EXPECT_EQ(s.expTreePartner1, 42); }},
      {"a known exp-tree partner is selected by role id", [](auto& s) { s.expTreePartner2 = 3; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("ExpTreePartner2Box")->currentText(), "李四-Lv.40"); },
       [](const auto& s) { EXPECT_EQ(s.expTreePartner2, 3); }},
      {"a hero start town that names no listed town shows its number and is kept",
       [](auto& s) { s.heroMissionStartTown = 99; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("HeroStartTownBox")->currentText(), "99"); },
       [](const auto& s) { EXPECT_EQ(s.heroMissionStartTown, 99); }},
      {"a new account's mission 0 picks the fourth town and its first mission, which OK stores",
       [](auto& s) { s.mainMissionId = 0; },
       [this](auto*) {
         // With mission 0 the main box falls back to a town and its first mission, and OK then
         // stores that mission's id, 100, instead of 0.
         EXPECT_EQ(Control<QComboBox>("MainTownBox")->currentText(), "风雷-√");
         const auto* missions = Control<QComboBox>("MainMissionBox");
         EXPECT_EQ(missions->currentText(), "风雷一");
         // Only the chosen town's missions are listed, with no extra item for the stored 0.
         EXPECT_EQ(missions->count(), 3) << "the town's three missions and no item for the unchosen one";
       },
       [](const auto& s) { EXPECT_EQ(s.mainMissionId, 100); }},
      {"a mission selects its own town and itself", [](auto& s) { s.mainMissionId = 103; },
       [this](auto*) {
         EXPECT_EQ(Control<QComboBox>("MainTownBox")->currentText(), "太和-√");
         EXPECT_EQ(Control<QComboBox>("MainMissionBox")->currentText(), "太和一");
       },
       [](const auto& s) { EXPECT_EQ(s.mainMissionId, 103); }},
      {"the highest-mission flag ticks its radio", [](auto& s) { s.mainMissionHighest = true; },
       [this](auto*) { EXPECT_TRUE(Control<QRadioButton>("MainHighestRadio")->isChecked()); },
       [](const auto& s) { EXPECT_TRUE(s.mainMissionHighest); }},
      {"heavenly fortune stays in memory only", [](auto& s) { s.heavenlyFortune = true; }, nullptr,
       [](const auto& s) {
         // The flag survives OK in memory but is absent from the reloaded file, since its row has
         // no key.
         EXPECT_TRUE(s.heavenlyFortune);
         EXPECT_FALSE(ReloadedFromFile().heavenlyFortune);
       }},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing the file and restarting the case keeps one case's saved file and settings from
    // feeding the next.
    std::filesystem::remove(Settings().iniPath);
    StartCase();
    c.setUp(Settings());
    SettingsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    if (c.shown) c.shown(window);
    Click("OkButton");
    // Checked against the live settings right after OK, before the window is closed.
    c.stored(Settings());
    CloseWindow();
  }
}

// Values typed into the account's file by hand that no control offers: the
// window shows them as its boxes can, OK stores what the boxes hold (nothing
// selected: -1, or 0 for a box counted from 1, as the login's log line
// said), and the time edits keep what is typed there, through the file and
// the next login.
TEST_F(SettingsWindowTest, HandEditedValuesAndTypedTimesSaveAsTheWindowHoldsThem) {
  // Written by hand with CRLF line ends: 仙旅优先_1=0 and 祭拜类别=7 match no box item, 仙桃剩余=3 has no item
  // in its box, and 六道时间 is not in HH:MM form.
  WriteFile(Settings().iniPath,
            "[基本设置]\r\n仙旅优先_1=0\r\n仙旅优先_2=2\r\n仙旅优先_3=3\r\n仙旅优先_4=4\r\n祭拜类别=7\r\n"
            "六道时间=2300\r\n仙桃剩余=3\r\n");
  // The log is cleared and SetUp runs again so the settings are loaded from this file and only
  // this load's messages are searched.
  ClearLog();
  SetUp();
  EXPECT_EQ(Settings().travelPriority[1], 0);
  EXPECT_EQ(Settings().towerTime, "2300");
  EXPECT_EQ(Settings().peachReserve, 3);
  const std::vector<std::string> lines = LogLineTexts();
  // Loading warns about the reserve of 3 that has no item, stating that the next save will store
  // -1.
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "[系统]设置文件" + Settings().iniPath +
                          "中仙桃剩余=3超出可选范围，仙桃多于3个时才摘；保存设置后存为-1，届时仙桃多于-1个时才摘"),
            lines.end())
      << LogText();
  Open();
  // Out-of-range values select nothing, while the time edit shows its text exactly as loaded.
  EXPECT_EQ(Control<QComboBox>("TravelPriorityBox1")->currentIndex(), -1);
  EXPECT_EQ(Control<QComboBox>("WorshipKindBox")->currentIndex(), -1);
  EXPECT_EQ(Control<QComboBox>("PeachReserveBox")->currentIndex(), -1);
  EXPECT_EQ(Control<QLineEdit>("TowerTimeEdit")->text(), "2300");
  // Typed times include an empty text, an hour of 24, letters and single digits; none is checked
  // or reformatted.
  const std::pair<const char*, const char*> typed[] = {
      {"TowerTimeEdit", "2300"}, {"NineRegionsTimeEdit", ""}, {"ArenaTimeEdit", "24:00"},
      {"HeroTimeEdit", "abc"},   {"MainTimeEdit", "9:5"},
  };
  // fromUtf8 is used because the texts are plain byte strings.
  for (const auto& [edit, text] : typed) Control<QLineEdit>(edit)->setText(QString::fromUtf8(text));
  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "保存完成！");

  const AutoPlaySettings reloaded = ReloadedFromFile();
  // Box 1, with nothing selected, stores -1 + 1 = 0, and boxes 2 to 4 keep 2, 3 and 4.
  EXPECT_EQ(reloaded.travelPriority.values, (std::array<int32_t, 4>{0, 2, 3, 4}));
  // The worship box also counts from 1, so its empty selection stores 0 rather than the loaded 7.
  EXPECT_EQ(reloaded.worshipIncenseKind, 0);
  // The reserve box stores its index as is, so nothing selected stores -1, as the load's log line
  // said.
  EXPECT_EQ(reloaded.peachReserve, -1);
  const std::vector<std::string> times = {reloaded.towerTime, reloaded.nineRegionsTime, reloaded.arenaTime,
                                          reloaded.heroMissionTime, reloaded.mainMissionTime};
  EXPECT_EQ(times, (std::vector<std::string>{"2300", "", "24:00", "abc", "9:5"}));
}

TEST_F(SettingsWindowTest, NumberEditsStoreTheirLeadingInteger) {
  // Only the leading integer counts: "12abc" stores 12, "-3" stores -3, and "abc" or an empty text
  // stores 0.
  const std::vector<std::pair<const char*, int32_t>> cases = {{"12abc", 12}, {"abc", 0}, {"-3", -3}, {"", 0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    // A fresh window per case, so each text is the only change that OK stores.
    Open();
    Control<QLineEdit>("ZodiacDefeatEdit")->setText(text);
    Click("OkButton");
    EXPECT_EQ(Settings().zodiacDefeatLimit, expected);
    CloseWindow();
  }
}

TEST_F(SettingsWindowTest, OkRefusesWithoutAUsableDefaultPlanAndKeepsTheWindow) {
  Open();
  // Switching is turned on while plan 1 is set afterwards to a 10-element array, which OK does not
  // accept as a default plan.
  Control<QCheckBox>("AutoFormationCheck")->setChecked(true);
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  // Set on the live settings after the window opened, so OK's check reads the settings, not the
  // list shown.
  Settings().formationPlans.Set("1", Json::Parse("[true,7,1,2,3,0,0,0,0,0]"));
  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "警告");
  EXPECT_EQ(dialogs_.shown[0].text, "请设置默认阵型");
  EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Warning);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(TheSettingsWindow(), nullptr);
  // Nothing is written to the account file when OK refuses.
  EXPECT_EQ(FileText(), "<missing>");
  // The routines see the new values all the same.
  EXPECT_TRUE(Settings().autoFormation);
  EXPECT_FALSE(Settings().autoZodiac);
}

TEST_F(SettingsWindowTest, AFailedSaveTellsTheUserAndKeepsTheWindowOpen) {
  // A directory at the file's path makes the write fail.
  std::filesystem::create_directories(Settings().iniPath);  // a folder where the file should be
  Open();
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "警告");
  // The warning names the file that could not be written.
  EXPECT_NE(dialogs_.shown[0].text.find(Settings().iniPath), std::string::npos);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(TheSettingsWindow(), nullptr);
  // The new value is kept in memory even though the file could not be written.
  EXPECT_FALSE(Settings().autoZodiac);
}

TEST_F(SettingsWindowTest, AWindowOpenedBeforeANewLoginWritesNothingIntoTheNewAccount) {
  Open();
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  SessionContext next;
  next.player.playerId = 2002;
  // The replacing session has its own player and file path, with 生肖 switched on.
  next.settings.iniPath = AccountSettingsPath("12", "乙");
  next.settings.autoZodiac = true;
  InstallSession(std::move(next));

  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  // OK detects the replaced session and shows its message instead of saving.
  EXPECT_EQ(dialogs_.shown[0].text, kSessionReplacedMessage);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Unlike a refused or failed save, this case closes the window.
  EXPECT_EQ(TheSettingsWindow(), nullptr);
  // The new session's setting keeps its own value; the unticked check from the old window is not
  // applied.
  EXPECT_TRUE(Settings().autoZodiac);
  EXPECT_EQ(FileText(), "<missing>");
}

TEST_F(SettingsWindowTest, CancelStoresNothing) {
  Open();
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  Click("CancelButton");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TheSettingsWindow(), nullptr);
  EXPECT_TRUE(Settings().autoZodiac);
  // Cancel closes the window and leaves both the live settings and the file unchanged.
  EXPECT_EQ(FileText(), "<missing>");
}

TEST_F(SettingsWindowTest, TheToolbarOpensOneWindowOwnedByTheMainWindow) {
  // Resets the openers so this test starts with no settings window already open.
  ResetWindowOpeners();
  QWidget owner;
  OpenSettingsWindow(&owner);
  SettingsWindow* first = TheSettingsWindow();
  ASSERT_NE(first, nullptr);
  // The window is a top-level window parented to the given owner, so it goes with the owner.
  EXPECT_EQ(first->parentWidget(), &owner);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isWindow());
  // A second open reuses the same window, and the owner still has a single direct child of that
  // name.
  OpenSettingsWindow(&owner);
  EXPECT_EQ(TheSettingsWindow(), first);
  EXPECT_EQ(owner.findChildren<QWidget*>("SettingsWindow", Qt::FindDirectChildrenOnly).size(), 1);
  CloseWindow();
}

TEST_F(SettingsWindowTest, AWindowClosedWhileItWaitsForTheServerStopsFilling) {
  // With no farm roles known, opening asks the server for them first.
  G().session.farmRoles.clear();
  int asked = 0;
  TheEditorRequests().farmRoleList = [&](SessionContext&) {
    ++asked;
    // The stub closes the window while the fill waits on it, then reports an answer; opening must
    // notice and stop filling the closed window.
    CloseWindow();
    return 1;
  };
  ShowSettingsWindow(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(TheSettingsWindow(), nullptr);
}

// The user closes the window from its title bar, which a disabled window
// still offers, while the mission list of the town or check they chose
// waits for the server: that wait must not run inside the box's or the
// check's signal, which would return into a control that is gone.
TEST_F(SettingsWindowTest, AWindowClosedWhileTheMissionListWaitsIsNotDestroyedInsideItsControlsSignal) {
  int asked = 0;
  // The stub queues a close and pumps events until the window is gone, as a title-bar close during
  // the server wait would.
  TheEditorRequests().missionSections = [&](SessionContext&, int32_t) {
    ++asked;
    QMetaObject::invokeMethod(TheSettingsWindow(), &QWidget::close, Qt::QueuedConnection);
    WaitPumpingUntil([] { return TheSettingsWindow() == nullptr; }, 5000, 10);
    return 0;
  };
  const struct {
    const char* what;
    void (*choose)();
  } cases[] = {
      {"a town chosen while passed-only is ticked",
       [] {
         // The check is set programmatically first, so only the town choice by the user asks the
         // server.
         Control<QCheckBox>("PassedOnlyCheck")->setChecked(true);
         UserSelects("MainTownBox", 2);
       }},
      {"passed-only ticked", [] { Control<QCheckBox>("PassedOnlyCheck")->click(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    asked = 0;
    ASSERT_NE(Open(), nullptr);
    // Records waits and destructions that happen while one of the window's control signals is
    // running.
    const WindowSignalWatch signals(TheSettingsWindow());
    c.choose();
    // The mission list is requested from the event loop after the choice, so the test pumps until
    // the stub ran and the window is gone.
    EXPECT_TRUE(WaitPumpingUntil([&] { return asked > 0 && TheSettingsWindow() == nullptr; }, 5000, 10));
    EXPECT_EQ(asked, 1);
    // No wait may run inside a control's signal, and the window must not be destroyed inside one.
    EXPECT_EQ(WindowSignalWatch::waitsInside(), 0);
    EXPECT_FALSE(WindowSignalWatch::destroyedInside());
  }
}

}  // namespace
}  // namespace yz::test
