// Downloads of the browser window in the main window: while the browser
// window is hidden by a login, a running download's line and 取消 stand in
// the main window's status bar, and the quit question says how many run;
// OK ends them, and leaves no unfinished file. The real windows and web
// engine, offscreen, and a server on 127.0.0.1 that holds the file after
// its first bytes.

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "session/login/browser_window.h"
#include "shell/main_window.h"
#include "shell/shell_fixture.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 8000;

class BrowserDownloadsBesideTheMainWindowTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    http.SetResponse("/held", HeldFile("held.bin"));
    window = std::make_unique<MainWindow>();
    window->show();
  }
  void TearDown() override {
    EXPECT_TRUE(EndRunningDownloads());
    window.reset();
    ShellTest::TearDown();
  }

  RunningDownloadsSetting setting;  // the main window takes its place
  FakeHttpServer http;
  QTemporaryDir saves;
  std::unique_ptr<MainWindow> window;
};

TEST_F(BrowserDownloadsBesideTheMainWindowTest, ARunningDownloadStaysWithinReachAndTheQuitQuestionCountsIt) {
  const std::vector<std::string> running{"正在下载：held.bin（10%）"};
  ShowBrowserWindow(window.get());
  BrowserWindow* browser = TheBrowserWindow();
  ASSERT_NE(browser, nullptr);
  dialogs_.savePaths = {saves.filePath(QStringLiteral("held.bin")).toStdString()};
  PressKey(browser->browser1(), Qt::Key_Return);
  browser->browser1()->Navigate(http.url("/held"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return DownloadLinesOf(*browser) == running; }, kPageLoadMs));

  browser->HideForLogin();
  EXPECT_TRUE(QTest::qWaitFor([&] { return DownloadLinesOf(*window) == running; }, kPageLoadMs));
  EXPECT_NE(DownloadCancelIn(*window), nullptr);

  dialogs_.answers = {false};
  EXPECT_FALSE(window->close());
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text,
            "您要退出关闭软件么？\n\n还有 1 个下载正在进行，退出将停止下载，不留下未下完的文件。");
  EXPECT_FALSE(IsQuitting());
  EXPECT_EQ(RunningDownloads(), 1);

  dialogs_.answers = {true};
  EXPECT_TRUE(window->close());
  EXPECT_TRUE(IsQuitting());
  EXPECT_TRUE(QTest::qWaitFor([] { return RunningDownloads() == 0; }, kPageLoadMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(saves.path()).isEmpty(); }, kPageLoadMs));
}

}  // namespace
}  // namespace yz::test
