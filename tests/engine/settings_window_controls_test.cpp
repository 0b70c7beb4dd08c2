// The settings window as a whole: every control of its table shows and
// stores its field, the conversions' edge cases, the OK button's refusal
// and failures, and the guard against a session replaced behind its back.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTreeWidget>

#include <filesystem>
#include <functional>
#include <set>

#include "engine/settings_fields.h"
#include "engine/settings_window/field_access.h"
#include "engine/settings_window/settings_controls.h"
#include "settings_window_fixture.h"
#include "shell/windows.h"

namespace yz::test {
namespace {

const SettingField& FieldOf(int slot) {
  for (const SettingField& field : SettingFields()) {
    if (field.slot == slot) return field;
  }
  throw std::out_of_range("slot");
}

bool InFile(int slot) { return FieldOf(slot).storage == SettingStorage::LoadAndSave; }

AutoPlaySettings ReloadedFromFile() {
  SessionContext fresh;
  fresh.settings.iniPath = G().session.settings.iniPath;
  LoadAccountSettings(fresh);
  return fresh.settings;
}

TEST_F(SettingsWindowTest, EveryControlStoresWhatTheUserChangedAndTheFileKeepsIt) {
  ASSERT_NE(Open(), nullptr);
  const FormTable& table = SettingsControls();
  // Each change made below, with the check of where it must end up: the
  // reloaded file for stored fields, the settings in memory for the others.
  std::vector<std::function<void(AutoPlaySettings& reloaded)>> checks;
  std::set<int> radioSlotsChanged;
  int counter = 0;

  for (const ControlRow& row : table.rows) {
    ++counter;
    const int slot = row.slot;
    const int element = row.element;
    const std::string where = row.name;
    auto expectNumber = [&, slot, element, where](int32_t expected) {
      checks.push_back([this, slot, element, where, expected](AutoPlaySettings& reloaded) {
        AutoPlaySettings& source = InFile(slot) ? reloaded : Settings();
        EXPECT_EQ(SettingNumber(source, slot, element), expected) << where;
      });
    };
    switch (row.binding) {
      case Binding::None:
        break;
      case Binding::Tick: {
        QCheckBox* check = Control<QCheckBox>(row.name);
        check->setChecked(!check->isChecked());
        expectNumber(check->isChecked() ? 1 : 0);
        break;
      }
      case Binding::Int:
        Control<QLineEdit>(row.name)->setText(QString::number(1000 + counter));
        expectNumber(1000 + counter);
        break;
      case Binding::Text: {
        const std::string text = "文" + std::to_string(counter);
        Control<QLineEdit>(row.name)->setText(QString::fromStdString(text));
        checks.push_back([slot, text, where](AutoPlaySettings& reloaded) {
          EXPECT_EQ(SettingText(reloaded, slot), text) << where;
        });
        break;
      }
      case Binding::Index:
      case Binding::IndexPlus1:
      case Binding::Value:
      case Binding::MissionId: {
        QComboBox* box = Control<QComboBox>(row.name);
        ASSERT_GT(box->count(), 1) << where;
        const int index = (box->currentIndex() + 1) % box->count();
        box->setCurrentIndex(index);
        if (row.binding == Binding::Index) expectNumber(index);
        if (row.binding == Binding::IndexPlus1) expectNumber(index + 1);
        if (row.binding == Binding::Value || row.binding == Binding::MissionId) {
          expectNumber(box->itemData(index).toInt());
        }
        break;
      }
      case Binding::RadioIs:
      case Binding::RadioElse: {
        QRadioButton* radio = Control<QRadioButton>(row.name);
        if (radio->isChecked() || radioSlotsChanged.count(slot)) break;
        radioSlotsChanged.insert(slot);
        radio->setChecked(true);
        expectNumber(element);
        break;
      }
      case Binding::TickList: {
        QListWidget* list = Control<QListWidget>(row.name);
        for (int i = 0; i < list->count(); i += 3) {
          QListWidgetItem* item = list->item(i);
          item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
          checks.push_back([slot, i, checked = item->checkState() == Qt::Checked, where](AutoPlaySettings& reloaded) {
            EXPECT_EQ(SettingNumber(reloaded, slot, i + 1), checked ? 1 : 0) << where << " item " << i;
          });
        }
        break;
      }
      case Binding::MaterialRows: {
        Control<QComboBox>("MaterialSetBox")->setCurrentIndex(1);
        Control<QLineEdit>("MaterialCountEdit")->setText("3");
        Click("AddMaterialButton");
        // Never written to the file: it lasts for the session.
        checks.push_back([this](AutoPlaySettings&) {
          EXPECT_EQ(Settings().materialTargets.ToText(), "[[501,false,3]]");
        });
        break;
      }
      case Binding::PlanTicks: {
        QListWidgetItem* first = Control<QListWidget>(row.name)->item(0);
        ASSERT_EQ(first->checkState(), Qt::Checked);
        first->setCheckState(Qt::Unchecked);
        checks.push_back([](AutoPlaySettings& reloaded) {
          EXPECT_EQ(reloaded.formationPlans.Get("1").ToText(), "[false,7,1,2,3,0,0,0,0,0,0]");
        });
        break;
      }
    }
  }
  EXPECT_EQ(radioSlotsChanged, (std::set<int>{36, 50}));

  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "保存完成！");
  EXPECT_EQ(dialogs_.shown[0].caption, "提示");
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TheSettingsWindow(), nullptr) << "a successful OK closes the window";

  AutoPlaySettings reloaded = ReloadedFromFile();
  for (const auto& check : checks) check(reloaded);
  EXPECT_GT(checks.size(), 100u);
}

TEST_F(SettingsWindowTest, ControlsCarryTheirNamesAndThePagesStandInOrder) {
  ASSERT_NE(Open(), nullptr);
  std::set<std::string> names;
  for (const ControlRow& row : SettingsControls().rows) {
    if (*row.name == '\0') continue;
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate control " << row.name;
    EXPECT_NE(Control<QWidget>(row.name), nullptr);
  }
  const auto* tabs = Control<QTabWidget>("SettingsTabs");
  ASSERT_EQ(tabs->count(), 6);
  EXPECT_EQ(tabs->tabText(0), "基础设置");
  EXPECT_EQ(tabs->tabText(5), "换阵设置");
  EXPECT_EQ(Control<QComboBox>("SkillBox")->count(), 25);
  EXPECT_EQ(Control<QListWidget>("MerchantGroupList")->count(), kMerchantGroupCount);
  EXPECT_EQ(Control<QListWidget>("FormationList")->count(), kFormationPlanCount);
}

TEST_F(SettingsWindowTest, CaptionNamesThePlayer) {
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
  std::function<void(SettingsWindow*)> shown;
  std::function<void(const AutoPlaySettings&)> stored;
};

TEST_F(SettingsWindowTest, ConversionsShowAndStoreTheirEdgeCases) {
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
      {"an exp-tree partner no longer among the farm roles stores 0", [](auto& s) { s.expTreePartner1 = 42; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("ExpTreePartner1Box")->currentText(), "随机伙伴"); },
       [](const auto& s) { EXPECT_EQ(s.expTreePartner1, 0); }},
      {"a known exp-tree partner is selected by role id", [](auto& s) { s.expTreePartner2 = 3; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("ExpTreePartner2Box")->currentText(), "李四-Lv.40"); },
       [](const auto& s) { EXPECT_EQ(s.expTreePartner2, 3); }},
      {"a hero start town that names no town stores -1", [](auto& s) { s.heroMissionStartTown = 99; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("HeroStartTownBox")->currentIndex(), -1); },
       [](const auto& s) { EXPECT_EQ(s.heroMissionStartTown, -1); }},
      {"mission 0 picks the fourth town and its first mission", [](auto& s) { s.mainMissionId = 0; },
       [this](auto*) { EXPECT_EQ(Control<QComboBox>("MainTownBox")->currentText(), "风雷-√"); },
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
         EXPECT_TRUE(s.heavenlyFortune);
         EXPECT_FALSE(ReloadedFromFile().heavenlyFortune);
       }},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(Settings().iniPath);
    SetUp();
    c.setUp(Settings());
    SettingsWindow* window = Open();
    ASSERT_NE(window, nullptr);
    if (c.shown) c.shown(window);
    Click("OkButton");
    c.stored(Settings());
    CloseWindow();
  }
}

TEST_F(SettingsWindowTest, NumberEditsStoreTheirLeadingInteger) {
  const std::vector<std::pair<const char*, int32_t>> cases = {{"12abc", 12}, {"abc", 0}, {"-3", -3}, {"", 0}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    Open();
    Control<QLineEdit>("ZodiacDefeatEdit")->setText(text);
    Click("OkButton");
    EXPECT_EQ(Settings().zodiacDefeatLimit, expected);
    CloseWindow();
  }
}

TEST_F(SettingsWindowTest, OkRefusesWithoutAUsableDefaultPlanAndKeepsTheWindow) {
  Open();
  Control<QCheckBox>("AutoFormationCheck")->setChecked(true);
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  Settings().formationPlans.Set("1", Json::Parse("[true,7,1,2,3,0,0,0,0,0]"));
  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "警告");
  EXPECT_EQ(dialogs_.shown[0].text, "请设置默认阵型");
  EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Warning);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(TheSettingsWindow(), nullptr);
  EXPECT_EQ(FileText(), "<missing>");
  // The routines see the new values all the same.
  EXPECT_TRUE(Settings().autoFormation);
  EXPECT_FALSE(Settings().autoZodiac);
}

TEST_F(SettingsWindowTest, AFailedSaveTellsTheUserAndKeepsTheWindowOpen) {
  std::filesystem::create_directories(Settings().iniPath);  // a folder where the file should be
  Open();
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "警告");
  EXPECT_NE(dialogs_.shown[0].text.find(Settings().iniPath), std::string::npos);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(TheSettingsWindow(), nullptr);
  EXPECT_FALSE(Settings().autoZodiac);
}

TEST_F(SettingsWindowTest, AWindowOpenedBeforeANewLoginWritesNothingIntoTheNewAccount) {
  Open();
  Control<QCheckBox>("ZodiacCheck")->setChecked(false);
  SessionContext next;
  next.player.playerId = 2002;
  next.settings.iniPath = AccountSettingsPath("12", "乙");
  next.settings.autoZodiac = true;
  InstallSession(std::move(next));

  Click("OkButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, kSessionReplacedMessage);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TheSettingsWindow(), nullptr);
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
  EXPECT_EQ(FileText(), "<missing>");
}

TEST_F(SettingsWindowTest, TheToolbarOpensOneWindowOwnedByTheMainWindow) {
  ResetWindowOpeners();
  QWidget owner;
  OpenSettingsWindow(&owner);
  SettingsWindow* first = TheSettingsWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->parentWidget(), &owner);
  EXPECT_TRUE(first->isVisible());
  EXPECT_TRUE(first->isWindow());
  OpenSettingsWindow(&owner);
  EXPECT_EQ(TheSettingsWindow(), first);
  EXPECT_EQ(owner.findChildren<QWidget*>("SettingsWindow", Qt::FindDirectChildrenOnly).size(), 1);
  CloseWindow();
}

TEST_F(SettingsWindowTest, AWindowClosedWhileItWaitsForTheServerStopsFilling) {
  G().session.farmRoles.clear();
  int asked = 0;
  TheEditorRequests().farmRoleList = [&](SessionContext&) {
    ++asked;
    CloseWindow();
    return 1;
  };
  ShowSettingsWindow(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(TheSettingsWindow(), nullptr);
}

}  // namespace
}  // namespace yz::test
