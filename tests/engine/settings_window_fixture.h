#pragma once
// A logged-in account with a small game database, and helpers to open the
// settings window on it and act as the user would.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <string>

#include "engine/account_settings.h"
#include "engine/settings_window/editor_requests.h"
#include "engine/settings_window/form_view.h"
#include "engine/settings_window/settings_window.h"
#include "engine/settings_window/tool_window.h"
#include "platform/files.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "support/fakes.h"
#include "support/test_state.h"

namespace yz::test {

inline void SetGameTable(const std::string& name, const std::string& json) {
  for (std::size_t i = 0; i < kGameTableNames.size(); ++i) {
    if (name == kGameTableNames[i]) G().gameDatabase.tables[i] = Json::Parse(json);
  }
}

// Towns: levels 1, 3, 4, 5, 6 listed (townKey 5 has reached the first four);
// level 0, level 21, a town without a text name and one with a text level
// are not. Town 4 has sections 10 and 11, town 3 section 12.
inline void InstallGameDatabase() {
  SetGameTable("Towns",
               R"({"1":[0,"柳苇渡",0,1],"2":[0,"隆中",0,3],"3":[0,"太和",0,4],"4":[0,"风雷",0,5],)"
               R"("5":[0,"禁地",0,6],"6":[0,"旧城",0,0],"7":[0,"天界",0,21],"8":[0,99,0,5],"9":[0,"坏级",0,"x"]})");
  SetGameTable("Sections", R"({"10":[0,0,4],"11":[0,0,4.00000001],"12":[0,0,3]})");
  SetGameTable("Missions", R"({"100":[10,0,0,0,0,0,0,"风雷一",0],"101":[11,0,0,0,0,0,0,"风雷二",0],)"
                           R"("102":[10,0,0,0,0,0,0,"风雷精英",1],"103":[12,0,0,0,0,0,0,"太和一",0],)"
                           R"("104":[11,0,0,0,0,0,0,"风雷三",0]})");
  std::string items = R"({"500":["玄铁套装",1001],"501":["还魂丹",1002],"502":["马鬃",5])";
  for (int id : {389, 249, 252, 253, 255, 257, 262, 405, 246, 261, 422, 254}) {
    items += ",\"" + std::to_string(id) + "\":[\"丹" + std::to_string(id) + "\",7]";
  }
  SetGameTable("Items", items + "}");
}

class SettingsWindowTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    InstallGameDatabase();
    SessionContext session;
    session.player.playerId = 1001;
    session.player.mainRoleId = 1;
    session.player.townKey = 5;
    session.connection.loginParams.playerName = "甲";
    session.farmRoles = {{1, "主角", 60}, {2, "张三", 50}, {3, "李四", 40}};
    session.roles.clear();
    for (const FarmRoleRecord& farmRole : session.farmRoles) {
      RoleRecord role;
      role.roleId = farmRole.roleId;
      role.roleName = farmRole.name;
      role.level = farmRole.level;
      session.roles.push_back(role);
    }
    session.settings.iniPath = AccountSettingsPath("12", "甲");
    LoadAccountSettings(session);
    session.settings.formationPlans = Json::Parse(R"({"1":[true,7,1,2,3,0,0,0,0,0,0]})");
    InstallSession(std::move(session));
  }
  void TearDown() override { CloseWindow(); }
  // Each case of a table starts as a test of its own would: the case
  // before leaves no window, quit mark, editor hook or box behind, and the
  // account is logged in afresh.
  void StartCase() {
    TearDown();
    ResetQuitting();
    ResetEditorRequests();
    dialogs_.shown.clear();
    dialogs_.answers.clear();
    SetUp();
  }

  SettingsWindow* Open() {
    ShowSettingsWindow(nullptr);
    return TheSettingsWindow();
  }
  static void CloseWindow() {
    if (SettingsWindow* window = TheSettingsWindow()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static void Click(const char* button) { FormControl<QPushButton>(TheSettingsWindow(), button)->click(); }
  // What the user's choice in a combo box does: select, then the signal
  // only the user raises.
  static void UserSelects(const char* box, int index) {
    QComboBox* combo = FormControl<QComboBox>(TheSettingsWindow(), box);
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  template <typename T>
  static T* Control(const char* name) {
    T* control = FormControl<T>(TheSettingsWindow(), name);
    EXPECT_NE(control, nullptr) << name;
    return control;
  }
  AutoPlaySettings& Settings() { return G().session.settings; }
  std::string FileText() const { return ReadWholeFile(G().session.settings.iniPath).value_or("<missing>"); }

  TempRunDir dir_;
  ScriptedDialogs dialogs_;
};

}  // namespace yz::test
