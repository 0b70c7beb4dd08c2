// The settings and boss-key windows act for the account they were opened
// for, and only once its settings are read: a new login or the user quitting
// while the settings window waits for the server ends what it was doing, and
// neither window opens before the login has read the account's file.

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <map>
#include <string>
#include <vector>

#include "engine/boss_key_window.h"
#include "engine/registration.h"
#include "platform/ini.h"
#include "platform/pump.h"
#include "session/connection_game_fixture.h"
#include "session/login/login_page.h"
#include "settings_window_fixture.h"

namespace yz::test {
namespace {

std::vector<std::string> Shown(const ScriptedDialogs& dialogs) {
  std::vector<std::string> texts;
  for (const auto& shown : dialogs.shown) texts.push_back(shown.text);
  return texts;
}

// Account B, whose login from the game page completes while A's window
// waits: its own file, and a formation in force that a default plan could
// be built from.
SessionContext AccountB() {
  SessionContext next;
  next.player.playerId = 1002;
  next.connection.loginParams.playerName = "乙";
  next.settings.iniPath = AccountSettingsPath("12", "乙");
  next.settings.autoZodiac = false;
  next.runState.liveFormation = Json::Parse(R"({"Default":5,"5":{"1":[0,2]}})");
  return next;
}

// The opening waits for the farm roles and for the formation in force. A
// new login during either wait ends the opening with a word to the user
// that the game logged in again (the window was never shown, so no change
// of theirs was lost); the user quitting ends it silently. Nothing of the rest is done: no
// request to the server of the account now in place, no default plan built
// into its settings.
TEST_F(SettingsWindowTest, AnOpeningOvertakenByANewLoginOrTheQuitStopsAtItsWait) {
  enum class Wait { FarmRoles, FormationInForce };
  enum class Then { NewLogin, Quit };
  const struct {
    const char* what;
    Wait wait;
    Then then;
  } cases[] = {
      {"B logs in while the farm roles are asked for", Wait::FarmRoles, Then::NewLogin},
      {"B logs in while the formation in force is asked for", Wait::FormationInForce, Then::NewLogin},
      {"the user quits while the farm roles are asked for", Wait::FarmRoles, Then::Quit},
      {"the user quits while the formation in force is asked for", Wait::FormationInForce, Then::Quit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartCase();
    G().session.farmRoles.clear();
    Settings().formationPlans = Json();
    std::map<std::string, int> asked;
    const auto act = [&] {
      if (c.then == Then::NewLogin) {
        InstallSession(AccountB());
      } else {
        BeginQuit();
      }
    };
    TheEditorRequests().farmRoleList = [&](SessionContext& session) {
      ++asked["farm roles " + session.connection.loginParams.playerName];
      if (c.wait == Wait::FarmRoles) act();
      return 1;
    };
    TheEditorRequests().superDeployList = [&](SessionContext& session) {
      ++asked["formation " + session.connection.loginParams.playerName];
      session.runState.liveFormation = Json::Parse(R"({"Default":5,"5":{"1":[0,3]}})");
      if (c.wait == Wait::FormationInForce) act();
      return 1;
    };

    ShowSettingsWindow(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TheSettingsWindow(), nullptr);
    EXPECT_EQ(Shown(dialogs_), c.then == Then::NewLogin ? std::vector<std::string>{kSessionReplacedWhileOpeningMessage}
                                                        : std::vector<std::string>{});
    std::map<std::string, int> expected{{"farm roles 甲", 1}};
    if (c.wait == Wait::FormationInForce) expected["formation 甲"] = 1;
    EXPECT_EQ(asked, expected);
    EXPECT_FALSE(Settings().formationPlans.Has("1")) << Settings().formationPlans.ToText();
    EXPECT_EQ(FileText(), "<missing>");
  }
  ResetQuitting();
}

// The town box and the passed-only check ask the server for the town's
// missions from the event loop. A new login before that runs, or while it
// waits, ends the window: B's server is not asked, and B's answer is not
// offered in A's window, not even behind the message that says so.
TEST_F(SettingsWindowTest, TheMissionListOfANewLoginIsNeitherAskedForNorShown) {
  const struct {
    const char* what;
    bool duringTheWait;
  } cases[] = {
      {"B logs in before the list is asked for", false},
      {"B logs in while the list is asked for", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartCase();
    std::vector<std::string> asked;
    TheEditorRequests().missionSections = [&](SessionContext& session, int32_t) {
      asked.push_back(session.connection.loginParams.playerName);
      if (c.duringTheWait) {
        InstallSession(AccountB());
        G().session.runState.sectionMissions = {{103, 0, 0, 0}};
      }
      return 1;
    };
    ASSERT_NE(Open(), nullptr);
    const QPointer<QComboBox> missions = Control<QComboBox>("MainMissionBox");
    Control<QCheckBox>("PassedOnlyCheck")->setChecked(true);
    UserSelects("MainTownBox", 2);  // 太和, whose mission B's list holds too
    if (!c.duringTheWait) InstallSession(AccountB());
    WaitPumping(0);
    ASSERT_FALSE(missions.isNull());  // closed, not yet deleted
    EXPECT_EQ(missions->findText(QStringLiteral("太和一")), -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(asked, c.duringTheWait ? std::vector<std::string>{"甲"} : std::vector<std::string>{});
    EXPECT_EQ(Shown(dialogs_), std::vector<std::string>{kSessionReplacedMessage});
    EXPECT_EQ(TheSettingsWindow(), nullptr);
  }
}

// The mission list a town asks for runs from the event loop, after the
// box's signal has returned; the user may close the window before it runs.
TEST_F(SettingsWindowTest, AMissionListAskedForByAClosedWindowIsNeverFetched) {
  int asked = 0;
  TheEditorRequests().missionSections = [&](SessionContext&, int32_t) {
    ++asked;
    return 1;
  };
  ASSERT_NE(Open(), nullptr);
  Control<QCheckBox>("PassedOnlyCheck")->setChecked(true);
  UserSelects("MainTownBox", 2);
  CloseWindow();
  ASSERT_EQ(TheSettingsWindow(), nullptr);
  WaitPumping(0);
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(SettingsWindowTest, ItDoesNotOpenBeforeTheAccountsSettingsAreRead) {
  Settings().iniPath.clear();
  int asked = 0;
  TheEditorRequests().farmRoleList = [&](SessionContext&) { return ++asked; };
  G().session.farmRoles.clear();
  EXPECT_EQ(Open(), nullptr);
  EXPECT_EQ(Shown(dialogs_), std::vector<std::string>{kNotLoggedInMessage});
  EXPECT_EQ(asked, 0);
}

// A whole login through the fake game server, whose first connection lets
// the player in and drops at once: the program waits to reconnect with the
// player in but the account's settings not yet read.
class WindowsDuringTheLogin : public GameConnectionTest {
 protected:
  void SetUp() override {
    GameConnectionTest::SetUp();
    RegisterLogin();
    RegisterEngine();
    server->On("server_time").Reply("Mod_Player_Base", "server_time", "[1384852736]");
    server->On("research_list").Reply("Mod_Research_Base", "research_list", "[]");
    G().pageLoginDone = 0;
    StartSecondClock();
  }
  void TearDown() override {
    for (QWidget* window : {static_cast<QWidget*>(TheSettingsWindow()), static_cast<QWidget*>(TheBossKeyWindow())}) {
      if (window) window->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    GameConnectionTest::TearDown();
  }

  ScriptedDialogs dialogs_;
};

TEST_F(WindowsDuringTheLogin, NeitherWindowOpensUntilTheLoginHasReadTheAccountsSettings) {
  server->Once("login").Reply("Mod_Player_Base", "login", LoginReply()).Close();
  AnswerLogin();
  WriteIniString(AccountSettingsPath("12", "hero"), "基本设置", "声音提示", "真");
  bool tried = false;
  bool opened = false;
  VirtualTimer watch(pump, 1, [&] {
    const SessionContext& session = CurrentSession();
    if (tried || session.player.playerId == 0 || AccountSettingsLoaded(session.settings)) return;
    tried = true;
    ShowSettingsWindow(nullptr);
    ShowBossKeyWindow(nullptr);
    opened = TheSettingsWindow() != nullptr || TheBossKeyWindow() != nullptr;
  });
  ReadLoginPageText(Page());

  ASSERT_TRUE(tried) << LogText();
  EXPECT_EQ(server->RequestsOf("login").size(), 2u) << "the player was in when the windows were asked for";
  EXPECT_FALSE(opened);
  EXPECT_EQ(Shown(dialogs_), (std::vector<std::string>{kNotLoggedInMessage, kNotLoggedInMessage}));
  EXPECT_EQ(LogLines().back(), kLogDataRead) << LogText();

  // Once the login has read the file, the window shows its values.
  dialogs_.shown.clear();
  ShowSettingsWindow(nullptr);
  ASSERT_NE(TheSettingsWindow(), nullptr);
  EXPECT_TRUE(FormControl<QCheckBox>(TheSettingsWindow(), "SoundAlertCheck")->isChecked());
  EXPECT_TRUE(dialogs_.shown.empty());
}

}  // namespace
}  // namespace yz::test
