// The boss-key and shutdown window, and the desktop hotkey service behind it.

#include "engine/boss_key_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/account_settings.h"
#include "engine/settings_window/form_view.h"
#include "engine/settings_window/tool_window.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "platform/hotkey.h"
#include "platform/hotkey_x11_view.h"
#include "platform/ini.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "session/globals.h"
#include "session/log.h"
#include "session/main_surface.h"
#include "support/fakes.h"
#include "support/log_lines.h"
#include "support/test_state.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

class FakeHotkeys final : public HotkeyService {
 public:
  FakeHotkeys() { SetHotkeys(this); }
  ~FakeHotkeys() override { SetHotkeys(nullptr); }
  int32_t Register(QObject* window, QObject* receiver, uint32_t modifiers, int virtualKey) override {
    registered.push_back(virtualKey);
    EXPECT_EQ(window, TheMainSurface().window.data());
    EXPECT_EQ(receiver, TheMainSurface().hotkeyLabel.data());
    EXPECT_EQ(modifiers, 0u);
    return registerResult;
  }
  bool Release(QObject*, int32_t id) override {
    released.push_back(id);
    return releaseResult;
  }
  int32_t registerResult = 50;
  bool releaseResult = true;
  std::vector<int> registered;
  std::vector<int32_t> released;
};

class BossKeyWindowTest : public ::testing::Test {
 protected:
  test::TestState state_;  // first, so it outlives the fixture's fakes
  void SetUp() override {
    TheMainSurface().window = &mainWindow_;
    TheMainSurface().hotkeyLabel = &label_;
    SessionContext session;
    session.player.playerId = 1001;
    session.settings.iniPath = AccountSettingsPath("12", "甲");
    InstallSession(std::move(session));
  }
  void TearDown() override {
    if (BossKeyWindow* window = TheBossKeyWindow()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  BossKeyWindow* Open() {
    ShowBossKeyWindow(&mainWindow_);
    return TheBossKeyWindow();
  }
  template <typename T>
  static T* Control(const char* name) {
    return FormControl<T>(TheBossKeyWindow(), name);
  }
  static void Click(const char* name) { Control<QPushButton>(name)->click(); }
  std::string Key(const char* section, const char* key) const {
    return ReadIniString(G().session.settings.iniPath, section, key, "<none>");
  }
  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& shown : dialogs_.shown) texts.push_back(shown.text);
    return texts;
  }

  TempRunDir dir_;
  ScriptedDialogs dialogs_;
  FakeHotkeys hotkeys_;
  QWidget mainWindow_;
  QWidget label_;
};

struct HotkeyCase {
  const char* what;
  int32_t registeredBefore;
  bool releaseWorks;
  int32_t registerResult;
  int chosen;  // HotkeyBox position
  std::vector<int32_t> released;
  std::vector<int> registered;
  std::vector<std::string> messages;
  int32_t hotkeyIdAfter;
  std::string keyWritten;  // "<none>" when nothing is written
};

TEST_F(BossKeyWindowTest, HotkeyOkReleasesRegistersTellsAndRecords) {
  const std::vector<HotkeyCase> cases = {
      {"F5 with nothing registered", 0, true, 50, 5, {}, {116}, {"设置热键成功！"}, 50, "5"},
      {"none while F5 is registered", 50, true, 60, 0, {50}, {}, {"原热键已撤销！"}, 0, "0"},
      {"none with nothing registered", 0, true, 60, 0, {}, {}, {}, 0, "0"},
      {"F3 while F5 is registered", 50, true, 60, 3, {50}, {114}, {"设置热键成功！"}, 60, "3"},
      {"F12 that another program holds", 0, true, 0, 12, {}, {123}, {"设置热键失败！"}, 0, "12"},
      {"the old key cannot be released", 50, false, 60, 3, {50}, {}, {"原热键撤销失败！"}, 50, "<none>"},
      // what the box shows for a stored key it does not list, such as 13
      {"nothing shown while F5 is registered", 50, true, 60, -1, {50}, {}, {"原热键已撤销！"}, 0, "-1"},
  };
  for (const HotkeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(G().session.settings.iniPath);
    dialogs_.shown.clear();
    hotkeys_.registered.clear();
    hotkeys_.released.clear();
    hotkeys_.releaseResult = c.releaseWorks;
    hotkeys_.registerResult = c.registerResult;
    G().appInfo.hotkeyId = c.registeredBefore;

    Open();
    Control<QComboBox>("HotkeyBox")->setCurrentIndex(c.chosen);
    Click("HotkeyOkButton");
    EXPECT_EQ(hotkeys_.released, c.released);
    EXPECT_EQ(hotkeys_.registered, c.registered);
    EXPECT_EQ(Messages(), c.messages);
    for (const auto& shown : dialogs_.shown) {
      EXPECT_EQ(shown.caption, "提示");
      EXPECT_EQ(shown.icon, DialogIcon::Information);
    }
    EXPECT_EQ(G().appInfo.hotkeyId, c.hotkeyIdAfter);
    EXPECT_EQ(Key("热键", "KEY"), c.keyWritten);
    EXPECT_EQ(Key("热键", "图标"), c.keyWritten == "<none>" ? "<none>" : "假");
    EXPECT_EQ(Control<QGroupBox>("HotkeyGroup")->isHidden(), !c.releaseWorks);
    EXPECT_NE(TheBossKeyWindow(), nullptr) << "the window stays open";
    // The record keeps what was loaded at login.
    EXPECT_EQ(G().session.settings.hotkeyIndex, 0);
    TheBossKeyWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The box that says the old key could not be released blocks its window
// alone: the user may quit, or a new login take over, while it is open.
// Once it is answered the window then does nothing more.
TEST_F(BossKeyWindowTest, AReleaseFailureBoxOutlivedByTheQuitOrANewLoginEndsTheStep) {
  // Answers every box after the quit or the new login has come.
  class ActWhileTheBoxIsOpen final : public Dialogs {
   public:
    explicit ActWhileTheBoxIsOpen(std::function<void()> act) : act_(std::move(act)) { SetDialogs(this); }
    ~ActWhileTheBoxIsOpen() override { SetDialogs(nullptr); }
    void Message(QWidget*, const std::string&, const std::string& text, DialogIcon) override {
      texts.push_back(text);
      act_();
    }
    bool Confirm(QWidget*, const std::string&, const std::string&, DialogIcon) override { return false; }
    bool Ask(QWidget*, const std::string&, const std::string&, DialogIcon) override { return false; }
    std::vector<std::string> texts;

   private:
    std::function<void()> act_;
  };
  const struct {
    const char* what;
    std::function<void()> act;
  } cases[] = {
      {"the user quits", [] { BeginQuit(); }},
      {"a new login takes over",
       [] {
         SessionContext next;
         next.player.playerId = 1002;
         InstallSession(std::move(next));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    G().appInfo.hotkeyId = 50;
    hotkeys_.releaseResult = false;
    ASSERT_NE(Open(), nullptr);
    const QPointer<QGroupBox> group = Control<QGroupBox>("HotkeyGroup");
    {
      ActWhileTheBoxIsOpen dialogs(c.act);
      Click("HotkeyOkButton");
      EXPECT_EQ(dialogs.texts, std::vector<std::string>{"原热键撤销失败！"});
    }
    ASSERT_FALSE(group.isNull());
    EXPECT_FALSE(group->isHidden());
    EXPECT_TRUE(hotkeys_.registered.empty());
    EXPECT_EQ(G().appInfo.hotkeyId, 50);
    TearDown();
    ResetQuitting();
    SetUp();
  }
}

TEST_F(BossKeyWindowTest, OpensWithTheLoginsChoiceAndWritesTheTrayTick) {
  G().session.settings.hotkeyIndex = 7;
  G().session.settings.hideTrayIcon = true;
  BossKeyWindow* window = Open();
  EXPECT_EQ(window->windowTitle(), "设置老板键");
  EXPECT_EQ(window->parentWidget(), &mainWindow_);
  EXPECT_EQ(Control<QComboBox>("HotkeyBox")->currentText(), "F7");
  EXPECT_EQ(Control<QComboBox>("HotkeyBox")->count(), 13);
  EXPECT_TRUE(Control<QCheckBox>("HideTrayIconCheck")->isChecked());
  EXPECT_EQ(Control<QComboBox>("ShutdownTimeBox")->currentText(), "00:00");
  EXPECT_EQ(Control<QComboBox>("ShutdownTimeBox")->count(), 24);
  EXPECT_FALSE(Control<QCheckBox>("AutoShutdownCheck")->isChecked());

  Control<QComboBox>("HotkeyBox")->setCurrentIndex(3);
  Click("HotkeyOkButton");
  EXPECT_EQ(Key("热键", "图标"), "真");

  // A second press of the toolbar raises the same window, which still shows
  // what the login loaded.
  ShowBossKeyWindow(&mainWindow_);
  EXPECT_EQ(TheBossKeyWindow(), window);
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Open();
  EXPECT_EQ(Control<QComboBox>("HotkeyBox")->currentText(), "F7");
}

TEST_F(BossKeyWindowTest, ShutdownOkRecordsThePreferencesSilently) {
  WriteIniString(G().session.settings.iniPath, "基本设置", "自动重连", "假");
  Open();
  Control<QCheckBox>("AutoShutdownCheck")->setChecked(true);
  Control<QComboBox>("ShutdownTimeBox")->setCurrentIndex(22);
  Click("ShutdownOkButton");
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_EQ(G().appInfo.autoShutdown, 1);
  EXPECT_EQ(G().appInfo.shutdownTimeIndex, 22);
  EXPECT_EQ(G().appInfo.forceShutdown, 0);
  EXPECT_EQ(Key("关机", "自动关机"), "真");
  EXPECT_EQ(Key("关机", "关机时间"), "22");
  EXPECT_EQ(Key("关机", "关机强制"), "假");
  EXPECT_EQ(Key("基本设置", "自动重连"), "假") << "the rest of the file stays";
  EXPECT_NE(TheBossKeyWindow(), nullptr);
}

// A file that cannot be written is named in the log, on one line whatever
// the player's name holds; the choice still holds for the session.
TEST_F(BossKeyWindowTest, AFailedWriteIsLoggedOnOneLine) {
  G().session.settings.iniPath = AccountSettingsPath("12", "<甲>");
  std::filesystem::create_directories(G().session.settings.iniPath + ".tmp");
  Open();
  Control<QCheckBox>("AutoShutdownCheck")->setChecked(true);
  Click("ShutdownOkButton");
  EXPECT_EQ(G().appInfo.autoShutdown, 1);
  EXPECT_EQ(LogLineTexts(),
            std::vector<std::string>{"[系统]关机设置保存失败：" + dir_.path() + "/Setting/JB_12_＜甲>.ini"});
}

TEST_F(BossKeyWindowTest, AfterANewLoginTheWindowChangesNothing) {
  Open();
  Control<QComboBox>("HotkeyBox")->setCurrentIndex(5);
  SessionContext next;
  next.settings.iniPath = AccountSettingsPath("12", "乙");
  InstallSession(std::move(next));
  Click("HotkeyOkButton");
  EXPECT_EQ(Messages(), std::vector<std::string>{kSessionReplacedMessage});
  EXPECT_TRUE(hotkeys_.registered.empty());
  EXPECT_FALSE(ReadWholeFile(G().session.settings.iniPath).has_value());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(TheBossKeyWindow(), nullptr);
}

// A message box lets the event loop run while it is open: something can
// happen then, such as a new login completing from the game page.
class ActingDialogs final : public Dialogs {
 public:
  ActingDialogs(ScriptedDialogs& record, std::function<void(const std::string&)> whileOpen)
      : record_(record), whileOpen_(std::move(whileOpen)) {
    SetDialogs(this);
  }
  ~ActingDialogs() override { SetDialogs(&record_); }
  void Message(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    record_.Message(parent, caption, text, icon);
    whileOpen_(text);
  }
  bool Confirm(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    return record_.Confirm(parent, caption, text, icon);
  }
  bool Ask(QWidget* parent, const std::string& caption, const std::string& text, DialogIcon icon) override {
    return record_.Ask(parent, caption, text, icon);
  }

 private:
  ScriptedDialogs& record_;
  std::function<void(const std::string&)> whileOpen_;
};

// The hotkey's box is open when another login takes over (or the session
// is blanked): the choice is the account's that the window was opened for,
// and only that account's file records it.
TEST_F(BossKeyWindowTest, TheChoiceIsRecordedForTheWindowsAccountWhateverHappensWhileTheBoxIsOpen) {
  const std::string ownFile = G().session.settings.iniPath;
  const std::string otherFile = AccountSettingsPath("12", "乙");
  const struct {
    const char* what;
    int32_t registeredBefore;
    int chosen;
    std::string box;
    std::string nextIniPath;  // the session in place once the box is open
  } cases[] = {
      {"B logs in while the success box is open", 0, 5, "设置热键成功！", otherFile},
      {"the session is blanked while the success box is open", 0, 5, "设置热键成功！", ""},
      {"B logs in while the released box is open", 50, 0, "原热键已撤销！", otherFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SessionContext own;
    own.player.playerId = 1001;
    own.settings.iniPath = ownFile;
    InstallSession(std::move(own));
    std::filesystem::remove(ownFile);
    std::filesystem::remove(otherFile);
    ClearLog();
    dialogs_.shown.clear();
    G().appInfo.hotkeyId = c.registeredBefore;
    Open();
    Control<QComboBox>("HotkeyBox")->setCurrentIndex(c.chosen);
    Control<QCheckBox>("HideTrayIconCheck")->setChecked(true);
    {
      const ActingDialogs acting(dialogs_, [&](const std::string& text) {
        if (text != c.box) return;
        SessionContext next;
        next.player.playerId = c.nextIniPath.empty() ? 0 : 1002;
        next.settings.iniPath = c.nextIniPath;
        InstallSession(std::move(next));
      });
      Click("HotkeyOkButton");
    }
    EXPECT_EQ(Messages(), std::vector<std::string>{c.box});
    EXPECT_EQ(ReadIniString(ownFile, "热键", "KEY", "<none>"), std::to_string(c.chosen));
    EXPECT_EQ(ReadIniString(ownFile, "热键", "图标", "<none>"), "真");
    EXPECT_FALSE(std::filesystem::exists(otherFile));
    EXPECT_EQ(LogLineTexts(), std::vector<std::string>{});
    TheBossKeyWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// The player is in but the login has not read the account's file yet (its
// set-up waits on a reconnect, say): the window would show blanks where the
// account's choice belongs and could save nowhere.
TEST_F(BossKeyWindowTest, ItDoesNotOpenBeforeTheAccountsSettingsAreRead) {
  G().session.settings.iniPath.clear();
  EXPECT_EQ(Open(), nullptr);
  ASSERT_EQ(Messages(), std::vector<std::string>{kNotLoggedInMessage});
  EXPECT_EQ(dialogs_.shown.front().icon, DialogIcon::Warning);
  EXPECT_EQ(LogLineTexts(), std::vector<std::string>{});
}

// The default service follows the platform: a real grab on an X11 desktop,
// a plain failure anywhere else (the test run is offscreen).
TEST(DesktopHotkeys, TheDefaultGrabsOnX11AndReportsFailureElsewhere) {
  TestState state;
  SetDefaultHotkeys(DesktopHotkeys());
  const bool x11 = QGuiApplication::platformName() == "xcb" && !qEnvironmentVariableIsEmpty("DISPLAY");
  const int32_t id = CurrentHotkeys().Register(nullptr, nullptr, 0, kVirtualKeyF1 + 10);
  if (x11) {
    EXPECT_NE(id, 0);
    EXPECT_TRUE(CurrentHotkeys().Release(nullptr, id));
  } else {
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(CurrentHotkeys().Release(nullptr, 1));
  }
}

TEST(DesktopHotkeys, X11GrabsAFunctionKeyOnceAndReleasesIt) {
  if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "no X11 display";
  std::unique_ptr<X11Hotkeys> first = X11Hotkeys::Connect();
  std::unique_ptr<X11Hotkeys> second = X11Hotkeys::Connect();
  ASSERT_TRUE(first && second);
  QWidget receiver;
  const int f9 = kVirtualKeyF1 + 8;
  const int32_t id = first->Register(nullptr, &receiver, 0, f9);
  ASSERT_NE(id, 0);
  EXPECT_EQ(second->Register(nullptr, &receiver, 0, f9), 0) << "another client holds the key";
  EXPECT_EQ(first->Register(nullptr, &receiver, 0, 65), 0) << "not a function key";
  EXPECT_TRUE(first->Release(nullptr, id));
  EXPECT_FALSE(first->Release(nullptr, id));
  const int32_t again = second->Register(nullptr, &receiver, 0, f9);
  EXPECT_NE(again, 0);
  EXPECT_TRUE(second->Release(nullptr, again));
}

// The window keeps its designed 324 x 224 at (50, 50): the long note on
// forced shutdown wraps instead of widening it, and every control is in
// sight, whole.
TEST_F(BossKeyWindowTest, TheWindowKeepsItsDesignedSizeWithTheNoteWrapped) {
  BossKeyWindow* window = Open();
  ASSERT_NE(window, nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(window->size(), QSize(324, 224));
  EXPECT_EQ(window->pos(), QPoint(50, 50));
  EXPECT_LE(window->minimumSizeHint().width(), 324);
  EXPECT_LE(window->minimumSizeHint().height(), 224);
  for (QWidget* control : window->findChildren<QWidget*>()) {
    if (!control->isVisible() || control->isWindow()) continue;
    SCOPED_TRACE(control->objectName().toStdString() + " " + control->metaObject()->className());
    const QRect at(control->mapTo(window, QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(at)) << at.x() << "," << at.y() << " " << at.width() << "x" << at.height();
  }
  QLabel* note = nullptr;
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->text().startsWith(QStringLiteral("强制执行指"))) note = label;
  }
  ASSERT_NE(note, nullptr);
  EXPECT_GE(note->height(), note->heightForWidth(note->width())) << "the whole note shows";
}

// The window comes up with the focus in its first box, which the user has
// not clicked into for that; a box the user clicks into, even the one that
// had the focus, takes the wheel once its list has closed; and once the
// focus has gone elsewhere (to the button clicked after it, before the box
// that the button brings), the box it comes back to when its window does is
// not clicked into. A box takes it only while its window is the active one.
// Over a box that does not take it the wheel does nothing.
TEST_F(BossKeyWindowTest, TheWheelChangesABoxOnlyOnceTheUserClickedIntoIt) {
  BossKeyWindow* window = Open();
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  auto* hotkey = Control<QComboBox>("HotkeyBox");
  auto* shutdown = Control<QComboBox>("ShutdownTimeBox");
  hotkey->setCurrentIndex(0);
  shutdown->setCurrentIndex(0);
  ASSERT_TRUE(hotkey->hasFocus()) << "the window came up with the focus in its first box";

  WheelDownOver(hotkey);
  WheelDownOver(shutdown);
  EXPECT_EQ(hotkey->currentIndex(), 0);
  EXPECT_EQ(shutdown->currentIndex(), 0);

  for (QComboBox* box : {hotkey, shutdown}) {
    SCOPED_TRACE(box->objectName().toStdString());
    ClickOn(box);
    ASSERT_TRUE(box->view()->isVisible());
    PressKey(box->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    WheelDownOver(box);
    EXPECT_EQ(box->currentIndex(), 1);
  }

  // Only while the window is the active one: with another window active,
  // the wheel the window system still sends here changes nothing, and
  // back in the window the box the user clicked into takes it again.
  {
    QWidget elsewhere;
    elsewhere.show();
    elsewhere.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
    ASSERT_EQ(window->focusWidget(), shutdown);
    WheelDownOver(shutdown);
    EXPECT_EQ(shutdown->currentIndex(), 1) << "a box of a window in the back";
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    WheelDownOver(shutdown);
    EXPECT_EQ(shutdown->currentIndex(), 2) << "back in its window";
  }

  // The real box, answered with a click: while it is open the window's
  // controls rest, and the focus leaves the button for good.
  SetDialogs(&MessageBoxDialogs());
  ClickOn(hotkey);
  PressKey(hotkey->view(), Qt::Key_Escape);
  bool answered = false;
  QTimer::singleShot(0, window, [&answered, window] {
    if (auto* box = window->findChild<QMessageBox*>()) {
      ClickOn(box->button(QMessageBox::Ok));
      answered = true;
    }
  });
  ClickOn(Control<QPushButton>("HotkeyOkButton"));
  SetDialogs(&dialogs_);
  ASSERT_TRUE(answered);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // As a window manager does once the box has gone, the window is active
  // again; with no focus left in it, its first box gets the focus.
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  ASSERT_TRUE(hotkey->hasFocus()) << "the window gave its first box the focus again";
  const int before = hotkey->currentIndex();
  WheelDownOver(hotkey);
  EXPECT_EQ(hotkey->currentIndex(), before);
}

}  // namespace
}  // namespace yz::test
