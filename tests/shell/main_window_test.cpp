// The main window's toolbar, dispatched by tool-tip, and its close
// confirmation.
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QToolBar>
#include <QToolButton>
#include <utility>
#include <vector>

#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "shell/skin/skin.h"
#include "support/message_box_answer.h"
#include "support/user_input.h"

namespace yz {
namespace {

using test::ClickOn;
using test::OkFromAWaitInsideTheNextBox;
using test::ScriptedDialogs;
using test::ShellTest;

// The auto-play timer hook is replaced by a counter and the three window openers by recorders, so
// toolbar handlers can be checked without timers or new windows.
class MainWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Each scheduler pass becomes one increment of schedulerRuns_.
    SetTimerHook(TimerHook::AutoPlay, [this] { ++schedulerRuns_; });
    WindowOpeners& openers = TheWindowOpeners();
    // Each opener records its name, in call order.
    openers.browser = [this](QWidget*) { opened_.push_back("browser"); };
    openers.settings = [this](QWidget*) { opened_.push_back("settings"); };
    openers.bossKey = [this](QWidget*) { opened_.push_back("bossKey"); };
    // The window is built last, once the hooks and openers it uses are in place.
    window_ = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    // The window goes first, so it never outlives the replaced openers or the base fixture's
    // state.
    window_.reset();
    ResetWindowOpeners();
    ShellTest::TearDown();
  }
  // Triggers the action directly, bypassing the button widget; enabling it first lets disabled
  // handlers be tested too.
  void Click(const char* toolTip) {
    QAction* action = window_->ToolbarAction(QString::fromUtf8(toolTip));
    ASSERT_NE(action, nullptr) << toolTip;
    // A disabled button cannot be clicked; the handler is what is tested.
    action->setEnabled(true);
    action->trigger();
  }
  // A real press on the toolbar button that carries toolTip.
  void ClickButton(QToolBar* toolbar, const char* toolTip) {
    // Goes through the button widget itself, so its pressed and checked look is exercised as a
    // user's click would.
    QWidget* button = toolbar->widgetForAction(window_->ToolbarAction(QString::fromUtf8(toolTip)));
    ASSERT_NE(button, nullptr) << toolTip;
    ClickOn(button);
  }
  // Collects the text of each scripted dialog shown, in order.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ScriptedDialogs::Shown& shown : dialogs_.shown) texts.push_back(shown.text);
    return texts;
  }

  // Counts scheduler passes requested through the auto-play hook.
  int schedulerRuns_ = 0;
  std::vector<std::string> opened_;
  std::unique_ptr<MainWindow> window_;
};

// Refused, the start leaves both buttons as they were, in their state and
// in their look: the greyed stop button is not drawn pressed.
TEST_F(MainWindowTest, StartNeedsALoggedInPlayer) {
  auto* toolbar = window_->findChild<QToolBar*>(QStringLiteral("MainToolbar"));
  ASSERT_NE(toolbar, nullptr);
  // Gives one (enabled, drawn pressed) pair each for start and stop; a button counts as pressed
  // when it is checked or held down.
  const auto looks = [&] {
    std::vector<std::pair<bool, bool>> states;
    for (const char* toolTip : {"开始挂机", "停止挂机"}) {
      QAction* action = window_->ToolbarAction(QString::fromUtf8(toolTip));
      auto* button = qobject_cast<QToolButton*>(toolbar->widgetForAction(action));
      EXPECT_NE(button, nullptr) << toolTip;
      states.emplace_back(action->isEnabled(), button && (button->isChecked() || button->isDown()));
    }
    return states;
  };
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  const auto before = looks();
  // At first: start enabled, stop disabled, and neither drawn pressed.
  EXPECT_EQ(before, (std::vector<std::pair<bool, bool>>{{true, false}, {false, false}}));
  ClickButton(toolbar, "开始挂机");
  EXPECT_EQ(Texts(), std::vector<std::string>{"游戏未正常登陆"});
  EXPECT_EQ(looks(), before);
  // Cleared so the second path, through the action, is counted from zero.
  dialogs_.shown.clear();
  Click("开始挂机");
  EXPECT_EQ(G().autoPlayRunning, 0);
  EXPECT_EQ(schedulerRuns_, 0);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "提示");
  EXPECT_EQ(dialogs_.shown[0].text, "游戏未正常登陆");
  EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Warning);
  // A plain warning, not a yes/no question.
  EXPECT_FALSE(dialogs_.shown[0].confirm);
  EXPECT_FALSE(window_->ToolbarAction(QStringLiteral("开始挂机"))->isChecked());
  EXPECT_TRUE(window_->ToolbarAction(QStringLiteral("开始挂机"))->isEnabled());
  EXPECT_FALSE(window_->ToolbarAction(QStringLiteral("停止挂机"))->isEnabled());

  // The flag is left as it was, whatever it was.
  G().autoPlayRunning = 1;
  Click("开始挂机");
  EXPECT_EQ(G().autoPlayRunning, 1);
  EXPECT_EQ(schedulerRuns_, 0);
}

// The toolbar keeps every button where it stood through the first start,
// refused or not, and the stop after it: in the skin the program starts
// with, applied once the window is up, as start-up does.
TEST_F(MainWindowTest, TheToolbarKeepsItsPlaceThroughStartAndStop) {
  auto* toolbar = window_->findChild<QToolBar*>(QStringLiteral("MainToolbar"));
  ASSERT_NE(toolbar, nullptr);
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // The skin is applied after the window is exposed, as start-up does; the fixture's TearDown
  // clears the style sheet again.
  qApp->setStyleSheet(QString::fromStdString(EmbeddedSkinFile()));
  QCoreApplication::processEvents();
  const auto places = [&] {
    // Laid out anew wherever a change asked for it.
    QCoreApplication::processEvents();
    std::vector<std::string> rects;
    // Records every action with a widget, separator included, as x,y width x height.
    for (QAction* action : toolbar->actions()) {
      if (QWidget* button = toolbar->widgetForAction(action)) {
        const QRect r = button->geometry();
        rects.push_back(
            QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString());
      }
    }
    return rects;
  };
  const std::vector<std::string> before = places();
  // Seven entries: six buttons and the separator.
  ASSERT_EQ(before.size(), 7u);  // six buttons and the separator

  ClickButton(toolbar, "开始挂机");
  ASSERT_EQ(Texts(), std::vector<std::string>{"游戏未正常登陆"});
  EXPECT_EQ(places(), before) << "after a refused start";
  // Setting a player id counts as logged in, so the next press starts auto-play.
  G().session.player.playerId = 1001;
  ClickButton(toolbar, "开始挂机");
  ASSERT_EQ(G().autoPlayRunning, 1);
  EXPECT_EQ(places(), before) << "after a start";
  ClickButton(toolbar, "停止挂机");
  ASSERT_EQ(G().autoPlayRunning, 0);
  EXPECT_EQ(places(), before) << "after a stop";
}

TEST_F(MainWindowTest, StartAndStopWhileLoggedIn) {
  G().session.player.playerId = 1001;
  Click("开始挂机");
  EXPECT_EQ(G().autoPlayRunning, 1);
  // Starting runs one scheduler pass at once.
  EXPECT_EQ(schedulerRuns_, 1);  // one scheduler pass at once
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_FALSE(window_->ToolbarAction(QStringLiteral("开始挂机"))->isEnabled());
  EXPECT_TRUE(window_->ToolbarAction(QStringLiteral("停止挂机"))->isEnabled());

  Click("停止挂机");
  EXPECT_EQ(G().autoPlayRunning, 0);
  // Stopping adds no pass.
  EXPECT_EQ(schedulerRuns_, 1);
  EXPECT_TRUE(window_->ToolbarAction(QStringLiteral("开始挂机"))->isEnabled());
  EXPECT_FALSE(window_->ToolbarAction(QStringLiteral("停止挂机"))->isEnabled());
  EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, ButtonsThatNeedALoginSayWhy) {
  struct Case {
    int32_t playerId;
    const char* toolTip;
    const char* message;  // "" = none
    DialogIcon icon;
    const char* opens;  // "" = no window
  } cases[] = {
      {1001, "登陆游戏", "游戏已登陆", DialogIcon::Warning, ""},
      {0, "登陆游戏", "", DialogIcon::Information, "browser"},
      {0, "挂机设置", "游戏未正常登陆", DialogIcon::Warning, ""},
      {0, "老板键与关机设置", "游戏未正常登陆", DialogIcon::Warning, ""},
      {1001, "挂机设置", "", DialogIcon::Information, "settings"},
      {1001, "老板键与关机设置", "", DialogIcon::Information, "bossKey"},
      {-5, "登陆游戏", "游戏已登陆", DialogIcon::Warning, ""},
  };
  // Any non-zero id counts as logged in: -5 gets "游戏已登陆" like 1001, and only 0 opens the browser
  // for the login button.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.toolTip) + " as " + std::to_string(c.playerId));
    dialogs_.shown.clear();
    opened_.clear();
    G().session.player.playerId = c.playerId;
    Click(c.toolTip);
    // Compares the name of the window opened, or an empty string when none opened; the next line
    // allows at most one.
    EXPECT_EQ(opened_.empty() ? std::string() : opened_.front(), c.opens);
    EXPECT_LE(opened_.size(), 1u);
    // An empty message means no dialog may appear.
    if (*c.message == '\0') {
      EXPECT_TRUE(dialogs_.shown.empty());
      continue;
    }
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, c.message);
    EXPECT_EQ(dialogs_.shown[0].caption, "提示");
    EXPECT_EQ(dialogs_.shown[0].icon, c.icon);
  }
  // None of these buttons starts auto-play.
  EXPECT_EQ(G().autoPlayRunning, 0);
  EXPECT_EQ(schedulerRuns_, 0);
}

TEST_F(MainWindowTest, ClosingAsksAndCancelKeepsTheProgram) {
  window_->show();
  // A false answer is Cancel, so the close event is refused and close() returns false.
  dialogs_.answers = {false};
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(IsQuitting());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].confirm);
  EXPECT_EQ(dialogs_.shown[0].caption, "退出");
  EXPECT_EQ(dialogs_.shown[0].text, "您要退出关闭软件么？");
  EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Question);

  // A true answer accepts the close, hides the window and marks the program as quitting.
  dialogs_.answers = {true};
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(IsQuitting());
  // The second attempt asked again, so two questions in total.
  EXPECT_EQ(dialogs_.shown.size(), 2u);
}

// With the real question box: OK ends the program as it is clicked, though
// a reply's handler waits inside the box's loop and holds the box back.
TEST_F(MainWindowTest, OkOnTheCloseQuestionEndsTheWaitsInsideItAtOnce) {
  window_->show();
  // Uses real message boxes here, and the scripted ones are put back before the checks.
  SetDialogs(&MessageBoxDialogs());
  const OkFromAWaitInsideTheNextBox answer;
  EXPECT_TRUE(window_->close());
  SetDialogs(&dialogs_);
  // Confirms that the wait inside the box ended with the OK answer.
  EXPECT_TRUE(answer.WaitEndedByTheAnswer());
  EXPECT_TRUE(IsQuitting());
}

TEST_F(MainWindowTest, ClearButtonEmptiesTheLog) {
  // A line appended to the global session appears in the log box.
  AppendLog(G().session, "[系统]one");
  ASSERT_FALSE(window_->logBox()->toPlainText().isEmpty());
  window_->findChild<QPushButton*>(QStringLiteral("ClearLogButton"))->click();
  EXPECT_TRUE(window_->logBox()->toPlainText().isEmpty());
  // Both the widget and the log text are emptied.
  EXPECT_EQ(LogText(), "");
}

TEST_F(MainWindowTest, AboutBoxNamesTheProgramAndItsSiteWhenKnown) {
  struct Case {
    const char* site;
    const char* text;
  } cases[] = {
      {"", "[砚舟浏览器-731K]是一款游戏浏览器"},
      {"http://www.example.com/", "[砚舟浏览器-731K]是一款游戏浏览器\n\n官网:http://www.example.com/"},
  };
  // The text is "[" + title + "]是一款游戏浏览器", with "\n\n官网:" and the site appended only when a site
  // is set.
  G().appInfo.title = "砚舟浏览器-731K";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.site);
    dialogs_.shown.clear();
    G().appInfo.officialSiteUrl = c.site;
    // No login is set, so the About box needs none.
    G().session.player.playerId = 0;
    Click("关于我们");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].caption, "关于我们");
    EXPECT_EQ(dialogs_.shown[0].text, c.text);
    EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Information);
    EXPECT_FALSE(dialogs_.shown[0].confirm);
  }
}

// Resizing places the log area at the window's bottom across its width and
// the hotkey label at its right edge; the rest keeps its place and size.
TEST_F(MainWindowTest, ResizingMovesOnlyTheLogAreaAndTheHotkeyLabel) {
  auto* label = window_->findChild<QWidget*>(QStringLiteral("HotkeyLabel"));
  auto* group = window_->findChild<QWidget*>(QStringLiteral("LogGroupBox"));
  auto* box = window_->findChild<QWidget*>(QStringLiteral("LogBox"));
  auto* button = window_->findChild<QWidget*>(QStringLiteral("ClearLogButton"));
  ASSERT_TRUE(label && group && box && button);
  ASSERT_EQ(group->parentWidget(), window_.get());
  ASSERT_EQ(label->parentWidget(), window_.get());
  window_->show();
  const QRect groupAtStart = group->geometry();
  const QRect boxAtStart = box->geometry();
  const QRect buttonAtStart = button->geometry();
  const int labelTop = label->y();
  const QPoint toolbarAt = window_->toolbar()->pos();

  for (const QSize size : {QSize(1100, 720), QSize(1000, 650)}) {
    SCOPED_TRACE(size.width());
    window_->resize(size);
    // The window system answers a resize with an event of its own.
    for (int i = 0; i < 100 && window_->size() != size; ++i) QCoreApplication::processEvents();
    ASSERT_EQ(window_->size(), size);
    const int w = size.width(), h = size.height();
    // At 1100 wide the label's x is 1050, and its top does not change.
    EXPECT_EQ(label->pos(), QPoint(w - 50, labelTop));
    // The group keeps its x and height, spans w - 20 wide, and sits 60 above the bottom: at
    // 1000x650 with a height H, its y is 650 - H - 60.
    EXPECT_EQ(group->geometry(),
              QRect(groupAtStart.x(), h - groupAtStart.height() - 60, w - 20, groupAtStart.height()));
    // The log box keeps its top-left, is 4 narrower than the group and 36 shorter.
    EXPECT_EQ(box->geometry(), QRect(boxAtStart.topLeft(), QSize(w - 20 - 4, groupAtStart.height() - 36)));
    EXPECT_EQ(button->geometry(), buttonAtStart);
    EXPECT_FALSE(button->geometry().intersects(box->geometry()));
    EXPECT_EQ(window_->toolbar()->pos(), toolbarAt);
  }

  // At its lowest the window still shows the panels above the log area.
  window_->resize(window_->minimumSize());
  for (int i = 0; i < 100 && window_->size() != window_->minimumSize(); ++i) QCoreApplication::processEvents();
  for (const char* name : {"StatusPanel", "BagWarehousePanel"}) {
    SCOPED_TRACE(name);
    auto* panel = window_->findChild<QWidget*>(QString::fromUtf8(name));
    ASSERT_NE(panel, nullptr);
    // Mapped to window coordinates because the panels may sit inside other widgets.
    const QRect panelInWindow(panel->mapTo(window_.get(), QPoint(0, 0)), panel->size());
    // Each panel's bottom must be at or above the top of the log group.
    EXPECT_LE(panelInWindow.bottom(), group->y());
  }
}

}  // namespace
}  // namespace yz
