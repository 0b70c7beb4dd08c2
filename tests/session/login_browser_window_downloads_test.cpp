// Closing the browser window while downloads of it run says how many run
// and does what the player chose: they go on without it (their lines and
// 取消 in the main window), they end with it, or the window stays. The real
// window and web engine, offscreen, and a server on 127.0.0.1 that holds
// the file after its first bytes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "platform/clock.h"
#include "platform/message_dialog.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/stalled_listener.h"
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
    // The player types the address and presses Return, however long ago
    // that is by the time the download comes.
    auto* box = window->findChild<QComboBox*>(QStringLiteral("UrlBox"));
    ClickOn(box->lineEdit());
    QTest::keyClicks(box->lineEdit(), QString::fromStdString(http.url("/held")));
    PressKey(box->lineEdit(), Qt::Key_Return);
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
  StalledListener stalled;
};

TEST_F(BrowserWindowDownloadsTest, ClosingWithADownloadRunningDoesWhatThePlayerChose) {
  const struct Case {
    const char* what;
    std::optional<std::size_t> pick;
    bool closes;
    std::vector<std::string> inTheWindow;  // once answered
    std::vector<std::string> away;
    int running;
    // The player sent an address whose server never answers before
    // closing: its "等待中…" goes with the window.
    bool addressWaits = false;
  } cases[] = {
      {"继续下载", 0, true, {}, {"正在下载：held.bin（10%）"}, 1},
      {"继续下载 with an address waiting", 0, true, {}, {"正在下载：held.bin（10%）"}, 1, true},
      {"取消下载", 1, true, {}, {"下载失败：held.bin"}, 0},
      {"不关闭", 2, false, {"正在下载：held.bin（10%）"}, {}, 1},
      {"the question went unanswered", std::nullopt, false, {"正在下载：held.bin（10%）"}, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenWindowWithARunningDownload());
    if (c.addressWaits) {
      ASSERT_NE(stalled.port(), 0);
      const std::string address = "http://127.0.0.1:" + std::to_string(stalled.port()) + "/";
      auto* box = window->findChild<QComboBox*>(QStringLiteral("UrlBox"));
      box->lineEdit()->selectAll();
      QTest::keyClicks(box->lineEdit(), QString::fromStdString(address));
      PressKey(box->lineEdit(), Qt::Key_Return);
      ASSERT_TRUE(WaitPumpingUntil(
          [&] {
            return DownloadLinesOf(*window) == std::vector<std::string>{running[0], "等待中…：" + address};
          },
          kPageLoadMs, 20));
    }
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

// The message boxes up now.
std::vector<QMessageBox*> BoxesUp() {
  std::vector<QMessageBox*> shown;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) shown.push_back(box);
  }
  return shown;
}

// The real question: one box however often the player closes the window
// while it is up; its 继续下载 closes the window and the download goes on.
TEST_F(BrowserWindowDownloadsTest, TheRealQuestionIsAskedOnceAndAnsweredByItsButton) {
  ASSERT_TRUE(OpenWindowWithARunningDownload());
  SetDialogs(&MessageBoxDialogs());
  // Once the box is up, the player closes the window again; a few rounds
  // of events later, when a second box would be up, they answer.
  std::size_t shownAtOnce = 0;
  bool closedAgain = false;
  int rounds = 0;
  QTimer player;
  player.setInterval(20);
  QObject::connect(&player, &QTimer::timeout, [&] {
    const std::vector<QMessageBox*> shown = BoxesUp();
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
  EXPECT_TRUE(BoxesUp().empty());
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == running; }, kPageLoadMs, 20));
  EXPECT_EQ(RunningDownloads(), 1);
}

// Esc on the real question, or its box closed, keeps the window and the
// download: 不关闭.
TEST_F(BrowserWindowDownloadsTest, TheQuestionLeftByEscOrItsCloseKeepsTheWindow) {
  const struct Case {
    const char* what;
    std::function<void(QMessageBox&)> leave;
  } cases[] = {
      {"Esc", [](QMessageBox& box) { QTest::keyClick(box.windowHandle(), Qt::Key_Escape); }},
      {"the box's close", [](QMessageBox& box) { box.close(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(OpenWindowWithARunningDownload());
    SetDialogs(&MessageBoxDialogs());
    bool left = false;
    QTimer player;
    player.setInterval(20);
    QObject::connect(&player, &QTimer::timeout, [&] {
      const std::vector<QMessageBox*> shown = BoxesUp();
      if (shown.empty() || left) return;
      left = true;
      c.leave(*shown.front());
    });
    player.start();
    window->close();
    EXPECT_TRUE(WaitPumpingUntil([&] { return left && BoxesUp().empty(); }, kPageLoadMs, 20));
    player.stop();
    SetDialogs(&dialogs);
    // A box still up is answered, so the next case starts clean.
    for (QMessageBox* box : BoxesUp()) {
      for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("不关闭")) button->click();
      }
    }
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(DownloadLinesOf(*window), running);
    EXPECT_EQ(RunningDownloads(), 1);
    ASSERT_TRUE(EndRunningDownloads());
    delete window;
  }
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
