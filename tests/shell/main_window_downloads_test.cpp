// Downloads of the browser window in the main window: while the browser
// window is hidden by a login, a running download's line and 取消 stand in
// the main window's status bar, and the quit question says how many run;
// OK ends them, and leaves no unfinished file. The real windows and web
// engine, offscreen, and a server on 127.0.0.1 that holds the file after
// its first bytes.

#include <QDir>
#include <QLabel>
#include <QStatusBar>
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
#include "support/browser_pages.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

// A page with a link to a file whose server is slow, at its top left.
const char kSlowLinkPage[] =
    "<html><body style='margin:0'>"
    "<a href='/slow' style='position:absolute;left:0;top:0;width:200px;height:50px'>slow</a></body></html>";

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

// A save the player picked in the browser window, whose server answers
// only once that whole window has closed: asked over the main window, and
// its line and 取消 stand there.
TEST_F(BrowserDownloadsBesideTheMainWindowTest, ASaveWhoseBrowserWindowClosedIsAskedAndRunsInTheMainWindow) {
  FakeHttpServer::Response slow = HeldFile("held.bin");
  slow.delayMs = 3000;
  http.SetResponse("/slow", slow);
  http.SetResponse("/", 200, kSlowLinkPage);
  ShowBrowserWindow(window.get());
  QPointer<BrowserWindow> browser = TheBrowserWindow();
  ASSERT_NE(browser, nullptr);
  ASSERT_TRUE(Load(*browser->browser1(), http.url("/")));
  dialogs_.savePaths = {saves.filePath(QStringLiteral("held.bin")).toStdString()};
  ASSERT_TRUE(PickFromMenu(*browser->browser1(), QPoint(50, 25), QWebEnginePage::DownloadLinkToDisk));
  ASSERT_TRUE(QTest::qWaitFor([&] { return http.RequestCount("/slow") == 1; }, kPageLoadMs));
  ASSERT_TRUE(dialogs_.saveQuestions.empty());
  browser->close();
  ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, kPageLoadMs));

  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.saveQuestions.size() == 1; }, kPageLoadMs));
  EXPECT_EQ(dialogs_.saveParents.back(), window.get());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return DownloadLinesOf(*window) == std::vector<std::string>{"正在下载：held.bin（10%）"}; }, kPageLoadMs));
  EXPECT_NE(DownloadCancelIn(*window), nullptr);
  EXPECT_EQ(RunningDownloads(), 1);
}

// The main window's panes keep their texts, and three running lines beside
// them, the first of a long name, each keep their share, their 取消 and
// part of their name.
TEST_F(BrowserDownloadsBesideTheMainWindowTest, ThreeRunningLinesEachStayReadable) {
  ShowBrowserWindow(window.get());
  BrowserWindow* browser = TheBrowserWindow();
  ASSERT_NE(browser, nullptr);
  std::vector<std::string> names;
  std::vector<std::string> running;
  for (int part = 1; part <= 3; ++part) {
    const std::string name = (part == 1 ? "the-portal-client-installer-for-the-new-season-with-every-map-and-costume-"
                                          "and-the-complete-soundtrack-part-"
                                        : "the-portal-client-installer-part-") +
                             std::to_string(part) + ".bin";
    names.push_back(name);
    running.push_back("正在下载：" + name + "（10%）");
    http.SetResponse("/" + name, HeldFile(name));
    dialogs_.savePaths.push_back(saves.filePath(QString::fromStdString(name)).toStdString());
    PressKey(browser->browser1(), Qt::Key_Return);
    browser->browser1()->Navigate(http.url("/" + name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return DownloadLinesOf(*browser) == running; }, kPageLoadMs)) << name;
  }
  browser->HideForLogin();
  ASSERT_TRUE(QTest::qWaitFor([&] { return DownloadLinesOf(*window) == running; }, kPageLoadMs));
  // Once the status bar has laid the lines out.
  EXPECT_TRUE(QTest::qWaitFor([&] { return AllInPlace(SeenRunningLines(*window, "（10%）"), 3); }, 2000));
  const std::vector<SeenRunningLine> seen = SeenRunningLines(*window, "（10%）");
  ASSERT_EQ(seen.size(), names.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(seen[i].shown);
    EXPECT_EQ(seen[i].whole, "正在下载：" + names[i] + "（10%）");
    EXPECT_GE(seen[i].nameLetters, 3);
    EXPECT_TRUE(seen[i].inPlace);
  }
  const auto* version = window->statusBar()->findChild<QLabel*>(QStringLiteral("MainStatusPane6"));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version->text(), QStringLiteral("浏览器版本"));
  EXPECT_GE(version->width(), version->fontMetrics().horizontalAdvance(version->text()));
}

}  // namespace
}  // namespace yz::test
