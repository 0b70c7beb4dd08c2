// Closing the browser window while downloads of it run says how many run
// and does what the player chose: they go on without it (their lines and
// 取消 in the main window), they end with it, or the window stays. The real
// window and web engine, offscreen, and a server on 127.0.0.1 that holds
// the file after its first bytes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/test_state.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

// What the engine takes to load a page or send a file: its speed decides,
// and a loaded machine may be slow, so only a generous bound.
constexpr int kPageLoadMs = 60'000;

class BrowserWindowDownloadsTest : public ::testing::Test {
 protected:
  void SetUp() override { http.SetResponse("/held", HeldFile("held.bin")); }
  void TearDown() override { delete window; }

  // A browser window in which the player downloads a file that keeps
  // running.
  bool OpenWindowWithARunningDownload() {
    window = new BrowserWindow();
    window->show();
    window->activateWindow();
    dialogs.savePaths = {saves.filePath(QStringLiteral("held.bin")).toStdString()};
    PressKey(window->browser1(), Qt::Key_Return);
    window->browser1()->Navigate(http.url("/held"));
    return WaitPumpingUntil([&] { return DownloadLinesOf(*window) == running; }, kPageLoadMs, 20);
  }

  TestState state_;  // first, so it outlives the fixture's fakes
  const std::vector<std::string> running{"正在下载：held.bin（10%）"};
  TempRunDir dir;
  ScriptedDialogs dialogs;
  FakeHttpServer http;
  QTemporaryDir saves;
  RunningDownloadsSetting setting;
  QMainWindow& away = setting.away;
  QPointer<BrowserWindow> window;
};

TEST_F(BrowserWindowDownloadsTest, ClosingWithADownloadRunningDoesWhatThePlayerChose) {
  const struct Case {
    const char* what;
    std::optional<std::size_t> pick;
    bool closes;
    std::vector<std::string> inTheWindow;  // once answered
    std::vector<std::string> away;
    int running;
  } cases[] = {
      {"继续下载", 0, true, {}, {"正在下载：held.bin（10%）"}, 1},
      {"取消下载", 1, true, {}, {"下载失败：held.bin"}, 0},
      {"不关闭", 2, false, {"正在下载：held.bin（10%）"}, {}, 1},
      {"the question went unanswered", std::nullopt, false, {"正在下载：held.bin（10%）"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenWindowWithARunningDownload());
    dialogs.choices.clear();
    dialogs.shown.clear();
    dialogs.picks = {c.pick};
    window->close();
    ASSERT_TRUE(WaitPumpingUntil([&] { return !dialogs.choices.empty(); }, kPageLoadMs, 20));
    ASSERT_EQ(dialogs.choices.size(), 1u);
    EXPECT_EQ(dialogs.choices[0], (std::vector<std::string>{"继续下载", "取消下载", "不关闭"}));
    EXPECT_TRUE(dialogs.shown[0].text.starts_with("还有 1 个下载正在进行。")) << dialogs.shown[0].text;
    ASSERT_TRUE(WaitPumpingUntil([&] { return window.isNull() == c.closes; }, kPageLoadMs, 20));
    if (!c.closes) {
      EXPECT_TRUE(window->isVisible());
      EXPECT_EQ(DownloadLinesOf(*window), c.inTheWindow);
    }
    EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == c.away; }, kPageLoadMs, 20));
    EXPECT_EQ(RunningDownloads(), c.running);
    if (c.running == 0) {
      EXPECT_TRUE(WaitPumpingUntil([&] { return QDir(saves.path()).isEmpty(); }, kPageLoadMs, 20));
    }
    if (c.closes && c.running == 1) {
      // A browser window opened later closes unasked: the download is not
      // its own.
      window = new BrowserWindow();
      window->show();
      EXPECT_TRUE(window->close());
      EXPECT_EQ(dialogs.choices.size(), 1u);
    }
    ASSERT_TRUE(EndRunningDownloads());
    delete window;
  }
}

// The real question: one box however often the player closes the window
// while it is up; its 继续下载 closes the window and the download goes on.
TEST_F(BrowserWindowDownloadsTest, TheRealQuestionIsAskedOnceAndAnsweredByItsButton) {
  ASSERT_TRUE(OpenWindowWithARunningDownload());
  SetDialogs(&MessageBoxDialogs());
  const auto boxes = [] {
    std::vector<QMessageBox*> shown;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) shown.push_back(box);
    }
    return shown;
  };
  // Once the box is up, the player closes the window again; a few rounds
  // of events later, when a second box would be up, they answer.
  std::size_t shownAtOnce = 0;
  bool closedAgain = false;
  int rounds = 0;
  QTimer player;
  player.setInterval(20);
  QObject::connect(&player, &QTimer::timeout, [&] {
    const std::vector<QMessageBox*> shown = boxes();
    if (shown.empty() || !window) return;
    if (!closedAgain) {
      closedAgain = true;
      window->close();
      return;
    }
    if (++rounds < 3) return;
    player.stop();
    shownAtOnce = shown.size();
    EXPECT_EQ(shown.front()->windowTitle(), QStringLiteral("关闭窗口"));
    for (QAbstractButton* button : shown.front()->buttons()) {
      if (button->text() == QStringLiteral("继续下载")) ClickOn(button);
    }
  });
  player.start();
  window->close();
  EXPECT_TRUE(WaitPumpingUntil([&] { return window.isNull(); }, kPageLoadMs, 20));
  SetDialogs(&dialogs);
  EXPECT_EQ(shownAtOnce, 1u);
  EXPECT_TRUE(boxes().empty());
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == running; }, kPageLoadMs, 20));
  EXPECT_EQ(RunningDownloads(), 1);
}

// With nothing running, the window closes unasked; a download hidden away
// by a login stands in the main window meanwhile.
TEST_F(BrowserWindowDownloadsTest, ALoginsHidingLeavesTheDownloadWithinReach) {
  ASSERT_TRUE(OpenWindowWithARunningDownload());
  window->HideForLogin();
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == running; }, kPageLoadMs, 20));
  EXPECT_NE(DownloadCancelIn(away), nullptr);
  ASSERT_TRUE(EndRunningDownloads());
  window->show();
  EXPECT_TRUE(window->close());
  EXPECT_EQ(dialogs.choices.size(), 0u);
}

}  // namespace
}  // namespace yz::test
