// The main window's toolbar, dispatched by tool-tip, and its close
// confirmation.
#include "shell/main_window.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

#include "shell/main_window.h"
#include "shell/shell_fixture.h"

namespace yz {
namespace {

using test::ScriptedDialogs;
using test::ShellTest;

class MainWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    SetTimerHook(TimerHook::AutoPlay, [this] { ++schedulerRuns_; });
    WindowOpeners& openers = TheWindowOpeners();
    openers.browser = [this](QWidget*) { opened_.push_back("browser"); };
    openers.settings = [this](QWidget*) { opened_.push_back("settings"); };
    openers.bossKey = [this](QWidget*) { opened_.push_back("bossKey"); };
    window_ = std::make_unique<MainWindow>();
  }
  void TearDown() override {
    window_.reset();
    ResetWindowOpeners();
    ShellTest::TearDown();
  }
  void Click(const char* toolTip) {
    QAction* action = window_->ToolbarAction(QString::fromUtf8(toolTip));
    ASSERT_NE(action, nullptr) << toolTip;
    // A disabled button cannot be clicked; the handler is what is tested.
    action->setEnabled(true);
    action->trigger();
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const ScriptedDialogs::Shown& shown : dialogs_.shown) texts.push_back(shown.text);
    return texts;
  }

  int schedulerRuns_ = 0;
  std::vector<std::string> opened_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, StartNeedsALoggedInPlayer) {
  Click("开始挂机");
  EXPECT_EQ(G().autoPlayRunning, 0);
  EXPECT_EQ(schedulerRuns_, 0);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].caption, "提示");
  EXPECT_EQ(dialogs_.shown[0].text, "游戏未正常登陆");
  EXPECT_FALSE(dialogs_.shown[0].confirm);
  EXPECT_FALSE(window_->ToolbarAction(QStringLiteral("开始挂机"))->isChecked());

  // The flag is left as it was, whatever it was.
  G().autoPlayRunning = 1;
  Click("开始挂机");
  EXPECT_EQ(G().autoPlayRunning, 1);
  EXPECT_EQ(schedulerRuns_, 0);
}

TEST_F(MainWindowTest, StartAndStopWhileLoggedIn) {
  G().session.player.playerId = 1001;
  Click("开始挂机");
  EXPECT_EQ(G().autoPlayRunning, 1);
  EXPECT_EQ(schedulerRuns_, 1);  // one scheduler pass at once
  EXPECT_TRUE(dialogs_.shown.empty());
  EXPECT_FALSE(window_->ToolbarAction(QStringLiteral("开始挂机"))->isEnabled());
  EXPECT_TRUE(window_->ToolbarAction(QStringLiteral("停止挂机"))->isEnabled());

  Click("停止挂机");
  EXPECT_EQ(G().autoPlayRunning, 0);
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
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.toolTip) + " as " + std::to_string(c.playerId));
    dialogs_.shown.clear();
    opened_.clear();
    G().session.player.playerId = c.playerId;
    Click(c.toolTip);
    EXPECT_EQ(opened_.empty() ? std::string() : opened_.front(), c.opens);
    EXPECT_LE(opened_.size(), 1u);
    if (*c.message == '\0') {
      EXPECT_TRUE(dialogs_.shown.empty());
      continue;
    }
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, c.message);
    EXPECT_EQ(dialogs_.shown[0].caption, "提示");
    EXPECT_EQ(dialogs_.shown[0].icon, c.icon);
  }
  EXPECT_EQ(G().autoPlayRunning, 0);
  EXPECT_EQ(schedulerRuns_, 0);
}

TEST_F(MainWindowTest, ClosingAsksAndCancelKeepsTheProgram) {
  window_->show();
  dialogs_.answers = {false};
  EXPECT_FALSE(window_->close());
  EXPECT_TRUE(window_->isVisible());
  EXPECT_FALSE(IsQuitting());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_TRUE(dialogs_.shown[0].confirm);
  EXPECT_EQ(dialogs_.shown[0].caption, "退出");
  EXPECT_EQ(dialogs_.shown[0].text, "您要退出关闭软件么？");
  EXPECT_EQ(dialogs_.shown[0].icon, DialogIcon::Question);

  dialogs_.answers = {true};
  EXPECT_TRUE(window_->close());
  EXPECT_FALSE(window_->isVisible());
  EXPECT_TRUE(IsQuitting());
  EXPECT_EQ(dialogs_.shown.size(), 2u);
}

TEST_F(MainWindowTest, ClearButtonEmptiesTheLog) {
  AppendLog(G().session, "[系统]one");
  ASSERT_FALSE(window_->logBox()->toPlainText().isEmpty());
  window_->findChild<QPushButton*>(QStringLiteral("ClearLogButton"))->click();
  EXPECT_TRUE(window_->logBox()->toPlainText().isEmpty());
  EXPECT_EQ(LogText(), "");
}

}  // namespace
}  // namespace yz
