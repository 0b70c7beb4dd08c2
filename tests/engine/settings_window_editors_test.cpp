// The settings window's list fillers and small editors: town and mission
// boxes, partner and role boxes, the one-role-one-position rule, the travel
// priorities, the merchant preview, the material list and the formation
// plans.

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "engine/settings_window/formation_plans.h"
#include "engine/settings_window/travel_priority.h"
#include "platform/pump.h"
#include "settings_window_fixture.h"

namespace yz::test {
namespace {

// Collects every item's text and integer data, so a box is compared as a whole list in order; an
// item without data reads as 0.
std::vector<std::pair<std::string, int>> Items(const QComboBox* box) {
  std::vector<std::pair<std::string, int>> items;
  for (int i = 0; i < box->count(); ++i) items.emplace_back(box->itemText(i).toStdString(), box->itemData(i).toInt());
  return items;
}

using ItemList = std::vector<std::pair<std::string, int>>;

TEST_F(SettingsWindowTest, TownBoxesListTownsByLevelAndMarkThoseReached) {
  Open();
  // Towns appear in level order, marked "-√" if reached and "-×" if not; the hero box lists only
  // towns 3 to 5.
  EXPECT_EQ(Items(Control<QComboBox>("MainTownBox")),
            (ItemList{{"柳苇渡-√", 1}, {"隆中-√", 2}, {"太和-√", 3}, {"风雷-√", 4}, {"禁地-×", 5}}));
  EXPECT_EQ(Items(Control<QComboBox>("HeroStartTownBox")), (ItemList{{"太和-√", 3}, {"风雷-√", 4}, {"禁地-×", 5}}));
}

TEST_F(SettingsWindowTest, PartnerBoxesLeaveOutTheMainRoleButRoleBoxesListIt) {
  Open();
  // Partner boxes start with the random partner (0) and leave out the main role, id 1, while each
  // of the nine role boxes starts with "--" (0) and includes it.
  const ItemList partners{{"随机伙伴", 0}, {"张三-Lv.50", 2}, {"李四-Lv.40", 3}};
  EXPECT_EQ(Items(Control<QComboBox>("ExpTreePartner1Box")), partners);
  EXPECT_EQ(Items(Control<QComboBox>("ExpTreePartner2Box")), partners);
  const ItemList roles{{"--", 0}, {"主角-Lv.60", 1}, {"张三-Lv.50", 2}, {"李四-Lv.40", 3}};
  for (int box = 1; box <= 9; ++box) {
    const std::string name = "FormationRoleBox" + std::to_string(box);
    EXPECT_EQ(Items(Control<QComboBox>(name.c_str())), roles) << name;
  }
  EXPECT_EQ(Items(Control<QComboBox>("MaterialSetBox")), (ItemList{{"玄铁套装", 500}, {"还魂丹", 501}}));
}

TEST_F(SettingsWindowTest, AnEmptyFarmRoleListIsAskedForFirst) {
  // With no farm roles the window asks first, and the partner box lists what the stub filled in,
  // still without role 1.
  G().session.farmRoles.clear();
  TheEditorRequests().farmRoleList = [](SessionContext& session) {
    session.farmRoles = {{1, "主角", 60}, {8, "王五", 30}};
    return 1;
  };
  Open();
  EXPECT_EQ(Items(Control<QComboBox>("ExpTreePartner1Box")), (ItemList{{"随机伙伴", 0}, {"王五-Lv.30", 8}}));
}

TEST_F(SettingsWindowTest, TheServerNotAnsweringLeavesOnlyTheRandomPartner) {
  // No roles come back from the request, so only the random partner item remains.
  G().session.farmRoles.clear();
  Open();
  EXPECT_EQ(Items(Control<QComboBox>("ExpTreePartner1Box")), (ItemList{{"随机伙伴", 0}}));
}

// The partner, hero-start and main-line boxes list what the server and the
// game database gave. Until a list holds the stored choice, the box shows
// the stored number, and 确定 writes back what was stored.
TEST_F(SettingsWindowTest, ListBoxesWithoutTheStoredChoiceKeepItOnSave) {
  const struct Case {
    const char* what;
    bool emptyLists;
  } cases[] = {{"lists empty", true}, {"lists without the stored values", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.emptyLists) {
      G().session.farmRoles.clear();
      for (Json& table : G().gameDatabase.tables) table = Json();
    }
    // Values chosen so that none appears in any list.
    Settings().expTreePartner1 = 2001;
    Settings().expTreePartner2 = 2002;
    Settings().heroMissionStartTown = 40;
    Settings().mainMissionId = 2003;
    Open();
    // A box whose list lacks the stored choice shows the stored number as its text.
    EXPECT_EQ(Control<QComboBox>("ExpTreePartner1Box")->currentText(), "2001");
    EXPECT_EQ(Control<QComboBox>("HeroStartTownBox")->currentText(), "40");
    EXPECT_EQ(Control<QComboBox>("MainMissionBox")->currentText(), "2003");
    Click("OkButton");
    EXPECT_EQ(Settings().expTreePartner1, 2001);
    EXPECT_EQ(Settings().expTreePartner2, 2002);
    EXPECT_EQ(Settings().heroMissionStartTown, 40);
    EXPECT_EQ(Settings().mainMissionId, 2003);
    const std::string file = FileText();
    // The file keeps each value under its key as key=value.
    for (const char* line : {"经验树伙伴=2001", "经验树伙伴2=2002", "英雄副本起始=40", "主线副本ID=2003"}) {
      EXPECT_NE(file.find(line), std::string::npos) << line;
    }
    CloseWindow();
  }
}

// Role boxes as positions: 0 is "--", 1 主角, 2 张三, 3 李四.
struct DuplicateCase {
  const char* what;
  // Box indices before the change, for boxes 1 to 9.
  std::array<int, 9> before;
  // The one-based box the user changes.
  int box;
  // The index the user selects in that box.
  int chosen;
  std::array<int, 9> after;
};

TEST_F(SettingsWindowTest, OneRoleStandsAtOnePositionOnly) {
  // Choosing a role another box shows resets the first such other box to "--"; in the third case
  // boxes 2 and 7 both show 3, and choosing 3 in box 9 resets only box 2.
  const std::vector<DuplicateCase> cases = {
      {"box 5 takes box 2's role", {0, 2, 0, 0, 0, 0, 0, 0, 0}, 5, 2, {0, 0, 0, 0, 2, 0, 0, 0, 0}},
      {"box 1 takes box 2's role: box 2 is reset, not box 1",
       {0, 2, 0, 0, 0, 0, 0, 0, 0},
       1,
       2,
       {2, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"only the first of two others is reset", {0, 3, 0, 0, 0, 0, 3, 0, 0}, 9, 3, {0, 0, 0, 0, 0, 0, 3, 0, 3}},
      {"choosing -- resets nothing", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 4, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a role nobody else shows", {1, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 2, {1, 0, 2, 0, 0, 0, 0, 0, 0}},
  };
  Open();
  for (const DuplicateCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::array<QComboBox*, 9> boxes{};
    for (int i = 0; i < 9; ++i) {
      const std::string name = "FormationRoleBox" + std::to_string(i + 1);
      boxes[i] = Control<QComboBox>(name.c_str());
      // Setting indices directly does not apply the rule, which is why a starting state may hold a
      // role twice.
      boxes[i]->setCurrentIndex(c.before[i]);
    }
    const std::string changed = "FormationRoleBox" + std::to_string(c.box);
    // Only a selection as the user makes it runs the rule.
    UserSelects(changed.c_str(), c.chosen);
    std::array<int, 9> after{};
    for (int i = 0; i < 9; ++i) after[i] = boxes[i]->currentIndex();
    EXPECT_EQ(after, c.after);
  }
}

struct PriorityCase {
  // Kind indices of the four boxes before the change.
  std::array<int, 4> before;
  int box;
  int chosen;
  std::array<int, 4> after;
};

TEST(TravelPriority, ACollidingBoxMovesToTheKindTheOthersLeaveFree) {
  // Tracing the second case: box 3 set to 0 gives {0,1,0,3}; box 2 differs, box 1 collides and
  // takes 2, the one kind that boxes 2 to 4 leave free.
  const std::vector<PriorityCase> cases = {
      {{0, 1, 2, 3}, 1, 1, {1, 0, 2, 3}},    // box 2 collides, takes 体力
      {{0, 1, 2, 3}, 3, 0, {2, 1, 0, 3}},    // box 2 differs, box 1 collides, takes 阅历
      {{0, 1, 2, 3}, 4, 1, {0, 3, 2, 1}},    // box 2 compared first
      {{0, 1, 2, 3}, 2, 1, {0, 1, 2, 3}},    // no collision
      {{-1, 1, 2, 3}, 2, 2, {-1, 2, 0, 3}},  // box 3 takes the lowest free kind
      {{0, 0, 0, 0}, 1, 0, {0, 1, 0, 0}},    // only the first colliding box moves
  };
  for (const PriorityCase& c : cases) {
    std::array<int, 4> positions = c.before;
    // The chosen kind is written first, as the box itself holds it, and ResolveTravelPriority
    // moves only the colliding box.
    positions[c.box - 1] = c.chosen;
    EXPECT_EQ(ResolveTravelPriority(positions, c.box), c.after) << "box " << c.box << " to " << c.chosen;
  }
}

TEST_F(SettingsWindowTest, ChangingATravelPriorityBoxMovesTheOneItCollidesWith) {
  Open();  // the defaults: 体力, 声望, 阅历, 铜币
  // Box 1 takes box 2's kind, so box 2 moves to 体力, and OK stores each index plus 1 as {2,1,3,4}.
  UserSelects("TravelPriorityBox1", 1);
  EXPECT_EQ(Control<QComboBox>("TravelPriorityBox2")->currentText(), "体力");
  Click("OkButton");
  EXPECT_EQ(Settings().travelPriority, (OneBasedArray<int32_t, 4>{{2, 1, 3, 4}}));
}

TEST_F(SettingsWindowTest, TickingAMerchantGroupListsItsItemNames) {
  Open();
  auto* names = Control<QPlainTextEdit>("MerchantNamesEdit");
  EXPECT_EQ(names->toPlainText(), "");
  QListWidget* groups = Control<QListWidget>("MerchantGroupList");
  // Item 2 is group 3, since items count from 0 and groups from 1.
  groups->item(2)->setCheckState(Qt::Checked);  // 丹药6品
  // Each name is followed by "|", including the last.
  EXPECT_EQ(names->toPlainText(), "丹389|丹249|丹252|丹253|丹255|丹257|丹262|丹405|丹246|丹261|丹422|丹254|");
  groups->item(2)->setCheckState(Qt::Unchecked);
  groups->item(8)->setCheckState(Qt::Checked);  // 葫芦6品 is empty
  EXPECT_EQ(names->toPlainText(), "");
}

TEST_F(SettingsWindowTest, StoredMerchantTicksShowTheirNamesWhenTheWindowOpens) {
  Settings().merchantGroups[3] = true;
  Open();
  EXPECT_EQ(Control<QListWidget>("MerchantGroupList")->item(2)->checkState(), Qt::Checked);
  EXPECT_TRUE(Control<QPlainTextEdit>("MerchantNamesEdit")->toPlainText().startsWith("丹389|"));
}

TEST_F(SettingsWindowTest, MaterialListShowsEditsAndStoresItsRows) {
  // Rows are [id, flag, count]: a flag of 1 shows as ticked, and id 777 matches no item, so its
  // name is empty.
  Settings().materialTargets = Json::Parse(R"([[500,1,4],[777,false,2]])");
  Open();
  QTreeWidget* list = Control<QTreeWidget>("MaterialList");
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "玄铁套装");
  EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "4");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "");  // no such item
  EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);

  // Modify the first row's count, delete the second, add with a count that
  // is not a number, then add with nothing chosen.
  list->topLevelItem(0)->setSelected(true);
  // Changes the selected first row's count to 9.
  Control<QLineEdit>("MaterialModifyCountEdit")->setText("9");
  Click("ModifyMaterialButton");
  list->clearSelection();
  list->topLevelItem(1)->setSelected(true);
  Click("DeleteMaterialButton");
  Control<QComboBox>("MaterialSetBox")->setCurrentIndex(1);
  Control<QLineEdit>("MaterialCountEdit")->setText("十");
  Click("AddMaterialButton");
  // The count is shown as typed even though it is not a number.
  EXPECT_EQ(list->topLevelItem(1)->text(1), "十");
  Control<QComboBox>("MaterialSetBox")->setCurrentIndex(-1);
  Click("AddMaterialButton");
  // Adding with nothing chosen still appends a row, with an empty name.
  EXPECT_EQ(list->topLevelItem(2)->text(0), "");

  Click("OkButton");
  // The 1 flag is stored as true, the count "十" as 0, and the row added with nothing chosen as id
  // -1.
  EXPECT_EQ(Settings().materialTargets.ToText(), "[[500,true,9],[501,false,0],[-1,false,0]]");
}

TEST_F(SettingsWindowTest, MissionBoxListsTheTownsOpenMissionsInSectionOrder) {
  // Mission 101 selects its town, whose list keeps section order and skips ids not among the
  // town's listed missions.
  Settings().mainMissionId = 101;
  Open();
  EXPECT_EQ(Items(Control<QComboBox>("MainMissionBox")), (ItemList{{"风雷一", 100}, {"风雷二", 101}, {"风雷三", 104}}));
  EXPECT_EQ(Control<QComboBox>("MainMissionBox")->currentText(), "风雷二");

  UserSelects("MainTownBox", 2);  // 太和
  // The new town's missions are filled from the event loop, so the box is checked only after
  // pumping.
  WaitPumping(0);                 // the list is filled from the event loop
  EXPECT_EQ(Items(Control<QComboBox>("MainMissionBox")), (ItemList{{"太和一", 103}}));
  EXPECT_EQ(Control<QComboBox>("MainMissionBox")->currentIndex(), 0);
}

TEST_F(SettingsWindowTest, PassedOnlyListsTheMissionsTheServerNames) {
  std::vector<int32_t> askedTowns;
  // Records which town is asked about and answers with two passed missions.
  TheEditorRequests().missionSections = [&](SessionContext& session, int32_t town) {
    askedTowns.push_back(town);
    session.runState.sectionMissions = {{100, 0, 0, 0}, {102, 0, 0, 0}};
    return 1;
  };
  Settings().mainMissionId = 100;
  Open();
  // Opening alone never asks the server for passed missions.
  EXPECT_TRUE(askedTowns.empty());
  Control<QCheckBox>("PassedOnlyCheck")->click();
  WaitPumping(0);
  // The town asked about is 4, the town of the stored mission 100.
  EXPECT_EQ(askedTowns, (std::vector<int32_t>{4}));
  // The elite mission is listed here, though the town's own list leaves it out.
  EXPECT_EQ(Items(Control<QComboBox>("MainMissionBox")), (ItemList{{"风雷一", 100}, {"风雷精英", 102}}));
  // The window is enabled again after the wait.
  EXPECT_TRUE(TheSettingsWindow()->isEnabled());
}

TEST_F(SettingsWindowTest, FormationListTicksUsablePlansFromTheirFlag) {
  // A plan is ticked only when its first element is the JSON boolean true and it has the full
  // length: plan 2 has 10 elements, plan 3 starts with 1.
  Settings().formationPlans =
      Json::Parse(R"({"1":[true,7,1,2,3,0,0,0,0,0,0],"2":[true,7,1,0,0,0,0,0,0,0],"3":[1,7,1,0,0,0,0,0,0,0,0],)"
                  R"("4":[false,7,1,0,0,0,0,0,0,0,0]})");
  Open();
  const QListWidget* list = Control<QListWidget>("FormationList");
  EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked) << "10 elements";
  EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked) << "not a JSON boolean";
  EXPECT_EQ(list->item(3)->checkState(), Qt::Unchecked);
}

TEST_F(SettingsWindowTest, SelectingAPlanShowsItsRolesAndSavingStoresTheBoxes) {
  // Elements 2 to 10 are the role ids at positions 1 to 9; plan 1 has a twelfth element, 170,
  // which saving keeps.
  Settings().formationPlans = Json::Parse(R"({"1":[true,7,3,0,0,0,1,0,0,0,0,170],"2":[true,7,1,0,0,0,0,0,0,0]})");
  Open();
  QListWidget* list = Control<QListWidget>("FormationList");
  list->setCurrentRow(0);
  EXPECT_EQ(Control<QGroupBox>("FormationGroup")->title(), "默认阵型的布阵");
  EXPECT_EQ(Control<QComboBox>("FormationRoleBox1")->currentText(), "李四-Lv.40");
  EXPECT_EQ(Control<QComboBox>("FormationRoleBox5")->currentText(), "主角-Lv.60");

  // A 10-element plan only renames the group.
  list->setCurrentRow(1);
  EXPECT_EQ(Control<QGroupBox>("FormationGroup")->title(), "任务挂机的布阵");
  EXPECT_EQ(Control<QComboBox>("FormationRoleBox1")->currentText(), "李四-Lv.40");

  // Plan 4 does not exist yet: "--" stores 0, the formation in force gives its id.
  G().session.runState.liveFormation = Json::Parse(R"({"Default":12})");
  // Plan 4 starts with the boxes as plan 1 left them, 主角 still at position 5; the live formation
  // supplies its id 12 and the tick its true flag.
  list->setCurrentRow(3);
  list->item(3)->setCheckState(Qt::Checked);
  UserSelects("FormationRoleBox1", 2);
  Click("SaveFormationButton");
  EXPECT_EQ(Settings().formationPlans.Get("4").ToText(), "[true,12,2,0,0,0,1,0,0,0,0]");

  // Saving plan 1 keeps its own formation id and skill; moving 李四 to
  // position 9 empties position 1.
  list->setCurrentRow(0);
  // Choosing 李四 at position 9 resets position 1 by the one-role-one-position rule.
  UserSelects("FormationRoleBox9", 3);
  Click("SaveFormationButton");
  EXPECT_EQ(Settings().formationPlans.Get("1").ToText(), "[true,7,0,0,0,0,1,0,0,0,3,170]");

  // Cancel keeps what was saved.
  Click("CancelButton");
  EXPECT_TRUE(PlanHasAllElements(Settings().formationPlans, 4));
  // Neither saving a plan nor Cancel showed a dialog.
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(SettingsWindowTest, SavingAFormationWithoutAPlanChosenAsksForOne) {
  Open();
  // No plan is selected in the list, so the save asks for one.
  Click("SaveFormationButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "左边选择需要修改的项目");
  EXPECT_EQ(dialogs_.shown[0].caption, "提示");
}

TEST_F(SettingsWindowTest, SavingAFormationAfterANewLoginIsRefused) {
  Open();
  Control<QListWidget>("FormationList")->setCurrentRow(0);
  // Replacing the session after a plan was selected makes the save refuse, leaving the new
  // session's plans empty.
  InstallSession(SessionContext{});
  Click("SaveFormationButton");
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, kSessionReplacedMessage);
  EXPECT_TRUE(Settings().formationPlans.IsEmpty());
}

TEST_F(SettingsWindowTest, AnUnusableDefaultPlanIsBuiltFromTheFormationInForce) {
  int asked = 0;
  // Each position maps to a pair whose second element is the role id, giving plan 1 the formation
  // 5 and the roles 2, 3 and 1 at positions 1, 4 and 9.
  TheEditorRequests().superDeployList = [&](SessionContext& session) {
    ++asked;
    session.runState.liveFormation = Json::Parse(R"({"Default":5,"5":{"1":[0,2],"4":[0,3],"9":[0,1]}})");
    return 1;
  };
  // A 10-element plan 1 is not usable, so opening replaces it from the formation in force.
  Settings().formationPlans = Json::Parse(R"({"1":[true,7,1,0,0,0,0,0,0,0]})");
  Open();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Settings().formationPlans.Get("1").ToText(), "[true,5,2,0,0,3,0,0,0,0,1]");
  // Built after the ticks were shown.
  EXPECT_EQ(Control<QListWidget>("FormationList")->item(0)->checkState(), Qt::Unchecked);

  // With the formation already known nothing is asked; a usable plan is kept.
  CloseWindow();
  Open();
  // The stub is not called again: the formation is already known and the rebuilt plan is usable.
  EXPECT_EQ(asked, 1);
}

TEST_F(SettingsWindowTest, WithoutAnyRoleInTheFormationNoDefaultPlanIsBuilt) {
  // Nothing known, a formation id alone, and a formation whose positions
  // are all empty: a plan of zeros would take every role down.
  for (const char* live : {R"({"Default":0})", R"({"Default":4})", R"({"Default":4,"4":{"1":[1,0],"2":[2,0]}})"}) {
    SCOPED_TRACE(live);
    TheEditorRequests().superDeployList = [live](SessionContext& session) {
      session.runState.liveFormation = Json::Parse(live);
      return 1;
    };
    // Plans are reset each pass so an earlier pass cannot leave a plan 1 behind.
    Settings().formationPlans = Json();
    Open();
    EXPECT_FALSE(Settings().formationPlans.Has("1"));
    // With switching on, OK asks for a default plan instead of saving.
    Control<QCheckBox>("AutoFormationCheck")->setChecked(true);
    Click("OkButton");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, "请设置默认阵型");
    dialogs_.shown.clear();
    CloseWindow();
  }
  // No pass wrote the account file.
  EXPECT_EQ(FileText(), "<missing>");
}

// OK lets through exactly the default plans that switching would put up.
TEST_F(SettingsWindowTest, OkAndSwitchingAgreeOnAUsableDefaultPlan) {
  // Usability depends on length and element types, not on the flag: a 12-element plan with false
  // passes, while a 10-element plan, a string element or an object fails.
  const std::pair<const char*, bool> plans[] = {
      {"[true,7,1,2,3,0,0,0,0,0,0]", true},          {"[false,7,1,2,3,0,0,0,0,0,0,170]", true},
      {"[true,7,1,2,3,0,0,0,0,0,-1]", true},         {"[true,7,1,2,3,0,0,0,0,0]", false},
      {"[true,7,\"张三\",2,3,0,0,0,0,0,0]", false},  {"[true,\"7\",1,2,3,0,0,0,0,0,0]", false},
      {"[true,7,1,2,3,0,0,0,0,0,0,\"170\"]", false}, {"{\"1\":2}", false},
  };
  // The formation in force has no roles: the window builds nothing itself.
  TheEditorRequests().superDeployList = [](SessionContext& session) {
    session.runState.liveFormation = Json::Parse(R"({"Default":0})");
    return 1;
  };
  for (const auto& [plan, usable] : plans) {
    SCOPED_TRACE(plan);
    Settings().formationPlans = Json::Object();
    Settings().formationPlans.Set("1", Json::Parse(plan));
    // ChosenFormationPlan's verdict is compared with OK's answer for the same plan.
    EXPECT_EQ(ChosenFormationPlan(Settings().formationPlans, 3), usable ? 1 : 0);
    Open();
    Control<QCheckBox>("AutoFormationCheck")->setChecked(true);
    Click("OkButton");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    // OK saves exactly when ChosenFormationPlan accepted plan 1, otherwise it asks for a default
    // plan.
    EXPECT_EQ(dialogs_.shown[0].text, usable ? "保存完成！" : "请设置默认阵型");
    dialogs_.shown.clear();
    CloseWindow();
  }
}

}  // namespace
}  // namespace yz::test
