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
#include <QToolButton>
#include <QWebEnginePage>
#include <functional>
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
#include "support/fakes.h"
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

// A download of the player's whose server answers only once the whole
// browser window has closed: a save they picked from the page menu, or a
// link they clicked. It is asked over the main window, its line and 取消
// stand there, and a press on that 取消 ends it and leaves no file.
TEST_F(BrowserDownloadsBesideTheMainWindowTest, ADownloadWhoseBrowserWindowClosedIsAskedAndRunsInTheMainWindow) {
  FakeHttpServer::Response slow = HeldFile("held.bin");
  slow.delayMs = 3000;
  http.SetResponse("/slow", slow);
  http.SetResponse("/", 200, kSlowLinkPage);
  const struct Case {
    const char* what;
    std::function<bool(BrowserControl&)> start;
  } cases[] = {
      {"a save picked from the page menu",
       [](BrowserControl& view) { return PickFromMenu(view, QPoint(50, 25), QWebEnginePage::DownloadLinkToDisk); }},
      {"a link clicked",
       [](BrowserControl& view) {
         QString hovered;
         const QMetaObject::Connection watch =
             QObject::connect(view.page(), &QWebEnginePage::linkHovered, [&](const QString& link) { hovered = link; });
         const QPoint at = view.mapTo(view.window(), QPoint(50, 25));
         QTest::mouseMove(WindowOf(&view), at);
         const bool found = QTest::qWaitFor([&] { return !hovered.isEmpty(); }, kPageLoadMs);
         QObject::disconnect(watch);
         if (found) QTest::mouseClick(WindowOf(&view), Qt::LeftButton, Qt::NoModifier, at);
         return found;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShowBrowserWindow(window.get());
    QPointer<BrowserWindow> browser = TheBrowserWindow();
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(Load(*browser->browser1(), http.url("/")));
    dialogs_.savePaths = {saves.filePath(QStringLiteral("held.bin")).toStdString()};
    const std::size_t asked = dialogs_.saveQuestions.size();
    const int requested = http.RequestCount("/slow");
    ASSERT_TRUE(c.start(*browser->browser1()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return http.RequestCount("/slow") > requested; }, kPageLoadMs));
    ASSERT_EQ(dialogs_.saveQuestions.size(), asked);
    browser->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.isNull(); }, kPageLoadMs));

    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs_.saveQuestions.size() > asked; }, kPageLoadMs));
    EXPECT_EQ(dialogs_.saveQuestions.size(), asked + 1);
    EXPECT_EQ(dialogs_.saveParents.back(), window.get());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return DownloadLinesOf(*window) == std::vector<std::string>{"正在下载：held.bin（10%）"}; },
        kPageLoadMs));
    EXPECT_EQ(RunningDownloads(), 1);
    QToolButton* cancel = DownloadCancelIn(*window);
    ASSERT_NE(cancel, nullptr);
    ClickOn(cancel);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return DownloadLinesOf(*window) == std::vector<std::string>{"下载失败：held.bin"}; }, kPageLoadMs));
    EXPECT_EQ(RunningDownloads(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QDir(saves.path()).isEmpty(); }, kPageLoadMs));
  }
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

// A page's refusals in the browser window, its own download (下载) and its
// own window (打开): narrowed to the least width the window allows (about
// 340 pixels) and to 390, each line's words give way (cut, whole on hover) and its
// buttons stay whole inside the status bar, where a real press on each
// does what it says.
TEST_F(BrowserDownloadsBesideTheMainWindowTest, ARefusalsButtonsKeepTheirRoomInTheNarrowedBrowserWindow) {
  http.SetResponse("/downloads", 200,
                   "<html><body><script>setTimeout(function () { location.href = '/auto'; }, 300);"
                   "</script></body></html>");
  http.SetResponse("/auto", Attachment("the-page's-own-installer.bin", "auto bytes"));
  http.SetResponse("/opens", 200,
                   "<html><body><script>setTimeout(function () { window.open('/popup'); }, 300);"
                   "</script></body></html>");
  http.SetResponse("/popup", 200, "<html><body>popup</body></html>");
  ShowBrowserWindow(window.get());
  QPointer<BrowserWindow> browser = TheBrowserWindow();
  ASSERT_NE(browser, nullptr);
  const std::string file = saves.filePath(QStringLiteral("the-page's-own-installer.bin")).toStdString();
  const struct Case {
    const char* what;
    const char* page;
    std::string refused;
    std::string take;  // the caption of the button that takes it
    int width;         // 0: the least the window allows
    bool taken;        // the player presses it, else 关闭
  } cases[] = {
      {"a download at 390 pixels, 下载", "/downloads", "已阻止网页自行开始的下载：the-page's-own-installer.bin", "下载",
       390, true},
      {"a download at the least width, 关闭", "/downloads", "已阻止网页自行开始的下载：the-page's-own-installer.bin",
       "下载", 0, false},
      {"a window at 390 pixels, 关闭", "/opens", "已阻止网页自行打开的窗口：" + http.url("/popup"), "打开", 390, false},
      // Last: the window it opens takes the page's place.
      {"a window at the least width, 打开", "/opens", "已阻止网页自行打开的窗口：" + http.url("/popup"), "打开", 0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    browser->resize(900, 600);
    ASSERT_TRUE(Load(*browser->browser1(), http.url(c.page)));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*browser);
          return seen.size() == 1 && seen[0].whole == c.refused;
        },
        kPageLoadMs))
        << StatusOf(*browser);
    browser->resize(c.width > 0 ? c.width : 1, 600);
    if (c.width > 0) {
      EXPECT_EQ(browser->width(), c.width);
    } else {
      EXPECT_LT(browser->width(), 390);
    }
    // Once the status bar has laid the line out for the new width.
    (void)QTest::qWaitFor(
        [&] {
          const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*browser);
          return seen.size() == 1 && seen[0].inPlace;
        },
        10'000);
    const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*browser);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].whole, c.refused);
    EXPECT_EQ(seen[0].take, c.take);
    EXPECT_TRUE(seen[0].inPlace);
    ASSERT_NE(seen[0].takeButton, nullptr);
    const std::size_t asked = dialogs_.saveQuestions.size();
    const int opened = http.RequestCount("/popup");
    dialogs_.savePaths = {file};
    ClickOn(c.taken ? seen[0].takeButton : seen[0].closeButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return SeenRefusalLines(*browser).empty(); }, kPageLoadMs));
    if (c.taken && c.take == "下载") {
      EXPECT_TRUE(QTest::qWaitFor([&] { return ReadFile(file) == "auto bytes"; }, kPageLoadMs));
      EXPECT_EQ(dialogs_.saveQuestions.size(), asked + 1);
    } else if (c.taken) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return http.RequestCount("/popup") > opened; }, kPageLoadMs));
    } else {
      QTest::qWait(300);
      EXPECT_EQ(dialogs_.saveQuestions.size(), asked);
      EXPECT_EQ(http.RequestCount("/popup"), opened);
    }
  }
}

}  // namespace
}  // namespace yz::test
