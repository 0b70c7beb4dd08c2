// Where a download's line and its 取消 stand: in the download's window
// while that shows, else in the window set for them (the main window), so a
// running download stays within reach when its window is hidden by a login
// or closed. With many downloads at once every line shows whole, or cut with
// its whole text on hover. The real browser control, offscreen, downloads
// from a server on 127.0.0.1 that holds each file after its first bytes.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/browser/browser_download_view.h"
#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "support/browser_pages.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

// What the engine takes to load a page or send a file: its speed decides,
// and a loaded machine may be slow, so only a generous bound.
constexpr int kPageLoadMs = 60'000;

class BrowserDownloadLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window->resize(600, 400);
    window->setCentralWidget(view);
    window->show();
    window->activateWindow();
  }
  void TearDown() override { delete window; }

  std::string Target(const std::string& name) const {
    return saves.filePath(QString::fromStdString(name)).toStdString();
  }

  // The player opens an address that the server sends as a held file, and
  // saves it under its own name.
  bool PlayerDownloads(const std::string& name) {
    http.SetResponse("/" + name, HeldFile(name));
    dialogs.savePaths.push_back(Target(name));
    PressKey(view, Qt::Key_Return);
    view->Navigate(http.url("/" + name));
    const std::string running = "正在下载：" + name + "（10%）";
    return WaitPumpingUntil(
        [&] {
          for (const QMainWindow* shown :
               {const_cast<const QMainWindow*>(window.data()), const_cast<const QMainWindow*>(&away)}) {
            if (!shown) continue;
            for (const std::string& line : DownloadLinesOf(*shown)) {
              if (line == running) return true;
            }
          }
          return false;
        },
        kPageLoadMs, 20);
  }

  ScriptedDialogs dialogs;
  FakeHttpServer http;
  QTemporaryDir saves;
  RunningDownloadsSetting setting;
  QMainWindow& away = setting.away;
  QPointer<QMainWindow> window = new QMainWindow;
  BrowserControl* view = new BrowserControl(window);
};

// Hidden (as a login hides it), the window's running download stands with
// its 取消 in the other window, and goes back once the window shows again;
// closed, it stays there, and its 取消 there ends it and leaves no file.
TEST_F(BrowserDownloadLinesTest, ARunningDownloadStaysWithinReachWhileItsWindowIsNotShown) {
  const std::vector<std::string> running{"正在下载：held.bin（10%）"};
  ASSERT_TRUE(PlayerDownloads("held.bin"));
  EXPECT_EQ(DownloadLinesOf(*window), running);
  EXPECT_EQ(DownloadLinesOf(away), std::vector<std::string>{});
  EXPECT_EQ(RunningDownloads(window), 1);

  window->hide();
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == running; }, kPageLoadMs, 20));
  EXPECT_NE(DownloadCancelIn(away), nullptr);
  EXPECT_EQ(DownloadCancelIn(*window), nullptr);

  window->show();
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(*window) == running; }, kPageLoadMs, 20));
  EXPECT_EQ(DownloadLinesOf(away), std::vector<std::string>{});
  EXPECT_EQ(DownloadCancelIn(away), nullptr);

  window->close();
  delete window;
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == running; }, kPageLoadMs, 20));
  EXPECT_EQ(RunningDownloads(), 1);
  QToolButton* cancel = DownloadCancelIn(away);
  ASSERT_NE(cancel, nullptr);
  // Once the status bar has laid its new line out.
  ASSERT_TRUE(WaitPumpingUntil(
      [&] { return cancel->isVisible() && away.rect().contains(cancel->mapTo(&away, cancel->rect().bottomRight())); },
      kPageLoadMs, 20));
  ClickOn(cancel);
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == std::vector<std::string>{"下载失败：held.bin"}; },
                               kPageLoadMs, 20));
  EXPECT_TRUE(WaitPumpingUntil([&] { return QDir(saves.path()).isEmpty(); }, kPageLoadMs, 20));
  EXPECT_EQ(RunningDownloads(), 0);
}

// Five downloads at once: at every width of the window each line shows its
// text whole, or cut with the whole text on hover, never clipped.
TEST_F(BrowserDownloadLinesTest, ManyLinesAtOnceEachShowWholeOrCutWithTheirTextOnHover) {
  std::vector<std::string> names;
  for (int download = 1; download <= 5; ++download)
    names.push_back("the-portal-client-installer-part-" + std::to_string(download) + ".bin");
  for (const std::string& name : names) ASSERT_TRUE(PlayerDownloads(name)) << name;
  std::vector<std::string> running;
  for (const std::string& name : names) running.push_back("正在下载：" + name + "（10%）");
  for (const int width : {500, 900, 3000}) {
    SCOPED_TRACE(width);
    window->resize(width, 400);
    WaitPumping(100);
    EXPECT_EQ(DownloadLinesOf(*window), running);
    bool cut = false;
    int wholeWidths = 0;
    for (const QLabel* line : window->statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine"))) {
      const QString whole = line->toolTip().isEmpty() ? line->text() : line->toolTip();
      SCOPED_TRACE(whole.toStdString());
      wholeWidths += line->fontMetrics().horizontalAdvance(whole);
      EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), line->contentsRect().width());
      if (line->toolTip().isEmpty()) continue;
      cut = true;
      EXPECT_TRUE(line->text().contains(QChar(0x2026)));
    }
    // Narrow, the lines are cut; wide, they are whole. The lines give way:
    // the status bar may be narrower than their whole texts.
    EXPECT_EQ(cut, width < 3000);
    EXPECT_LT(window->statusBar()->minimumSizeHint().width(), wholeWidths);
  }
}

// Three downloads at once in a window of 900 pixels, the first of a long
// name: each line keeps its word, its share, its 取消 and a good part of
// its name, whole on hover. In a narrow window the lines take more rows of
// the status bar (which grows to hold them) rather than give any of that
// up, each keeping about ten letters of its name; wide again, one row.
TEST_F(BrowserDownloadLinesTest, EveryRunningLineKeepsItsShareItsCancelAndPartOfItsName) {
  const std::vector<std::string> names{
      "the-portal-client-installer-for-the-new-season-with-every-map-every-costume-and-the-complete-soundtrack-in-"
      "high-quality-part-1.bin",
      "the-portal-client-installer-part-2.bin", "the-portal-client-installer-part-3.bin"};
  for (const std::string& name : names) ASSERT_TRUE(PlayerDownloads(name)) << name;
  const struct {
    int width;
    int leastLetters;
    bool oneRow;
  } cases[] = {{900, 10, true}, {520, 10, false}, {420, 10, false}, {900, 10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    window->resize(c.width, 400);
    // Once the status bar has laid the lines out for the new width.
    WaitPumpingUntil([&] { return AllInPlace(SeenRunningLines(*window, "（10%）"), c.leastLetters); }, 2000, 20);
    const std::vector<SeenRunningLine> seen = SeenRunningLines(*window, "（10%）");
    ASSERT_EQ(seen.size(), names.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(seen[i].shown);
      EXPECT_EQ(seen[i].whole, "正在下载：" + names[i] + "（10%）");
      EXPECT_GE(seen[i].nameLetters, c.leastLetters);
      EXPECT_TRUE(seen[i].inPlace);
    }
    std::set<int> rows;
    for (const QLabel* line : window->statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine")))
      rows.insert(line->mapTo(window, QPoint(0, 0)).y());
    EXPECT_EQ(rows.size() == 1, c.oneRow);
  }
}

// Three downloads of short names, whole at any width: in a narrow window
// they stand in more rows, and the status bar grows to hold them, though
// no line's text changes; wide again, one row.
TEST_F(BrowserDownloadLinesTest, WholeLinesInMoreRowsStandInsideTheStatusBar) {
  const std::vector<std::string> names{"a1.bin", "b2.bin", "c3.bin"};
  for (const std::string& name : names) ASSERT_TRUE(PlayerDownloads(name)) << name;
  const auto rows = [&] {
    std::set<int> tops;
    for (const QLabel* line : window->statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine")))
      tops.insert(line->mapTo(window, QPoint(0, 0)).y());
    return tops.size();
  };
  for (const auto& [width, oneRow] : {std::pair{900, true}, {260, false}, {900, true}}) {
    SCOPED_TRACE(width);
    window->resize(width, 400);
    // Once the status bar has laid the lines out for the new width.
    WaitPumpingUntil([&] { return AllInPlace(SeenRunningLines(*window, "（10%）"), 6) && (rows() == 1) == oneRow; },
                     10'000, 20);
    const std::vector<SeenRunningLine> seen = SeenRunningLines(*window, "（10%）");
    ASSERT_EQ(seen.size(), names.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      SCOPED_TRACE(seen[i].shown);
      EXPECT_EQ(seen[i].shown, "正在下载：" + names[i] + "（10%）");
      EXPECT_TRUE(seen[i].inPlace);
    }
    EXPECT_EQ(rows() == 1, oneRow);
  }
}

// A page's refused download beside two running ones: at every width its
// line keeps its words, its 下载 and its 关闭 whole, clear of the running
// lines, in as many rows as that takes; it never stands away from its
// page's window.
TEST_F(BrowserDownloadLinesTest, ARefusalKeepsItsButtonsBesideRunningLines) {
  const std::vector<std::string> names{"the-portal-client-installer-part-1.bin",
                                       "the-portal-client-installer-part-2.bin"};
  for (const std::string& name : names) ASSERT_TRUE(PlayerDownloads(name)) << name;
  http.SetResponse(
      "/by-itself", 200,
      "<html><body><script>setTimeout(function () { location.href = '/auto'; }, 300);</script></body></html>");
  http.SetResponse("/auto", {200,
                             "auto bytes",
                             {"Content-Type: application/octet-stream",
                              "Content-Disposition: attachment; filename=\"the-page's-own-installer.bin\""}});
  view->Navigate(http.url("/by-itself"));
  const std::string refused = "已阻止网页自行开始的下载：the-page's-own-installer.bin";
  ASSERT_TRUE(WaitPumpingUntil(
      [&] {
        const std::vector<std::string> lines = DownloadLinesOf(*window);
        return lines.size() == 3 && lines[2] == refused;
      },
      kPageLoadMs, 20));
  for (const int width : {900, 520, 380, 900}) {
    SCOPED_TRACE(width);
    window->resize(width, 400);
    const auto running = [&] {
      std::vector<SeenRunningLine> lines = SeenRunningLines(*window, "（10%）");
      std::erase_if(lines, [&](const SeenRunningLine& line) { return line.whole == refused; });
      return lines;
    };
    const auto placed = [&] {
      const std::vector<SeenRefusalLine> refusals = SeenRefusalLines(*window);
      return AllInPlace(running(), 6) && refusals.size() == 1 && refusals[0].inPlace;
    };
    // Once the status bar has laid the lines out for the new width.
    WaitPumpingUntil(placed, 10'000, 20);
    const std::vector<SeenRefusalLine> refusals = SeenRefusalLines(*window);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_EQ(refusals[0].whole, refused);
    EXPECT_EQ(refusals[0].take, "下载");
    EXPECT_TRUE(refusals[0].inPlace);
    const std::vector<SeenRunningLine> lines = running();
    ASSERT_EQ(lines.size(), names.size());
    for (const SeenRunningLine& line : lines) {
      SCOPED_TRACE(line.whole);
      EXPECT_TRUE(line.inPlace);
      EXPECT_GE(line.nameLetters, 6);
    }
  }

  // Hidden (as a login hides it), the window's running lines stand in the
  // other window; the refusal, which names what the page was refused,
  // stays with the page, and shows again with it.
  std::vector<std::string> running;
  for (const std::string& name : names) running.push_back("正在下载：" + name + "（10%）");
  window->hide();
  EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(away) == running; }, kPageLoadMs, 20));
  WaitPumping(200);
  EXPECT_EQ(DownloadLinesOf(away), running);
  window->show();
  // In the window's status bar, whichever order its widgets were made in.
  std::vector<std::string> all = running;
  all.push_back(refused);
  std::sort(all.begin(), all.end());
  const auto shown = [&] {
    std::vector<std::string> lines = DownloadLinesOf(*window);
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  EXPECT_TRUE(WaitPumpingUntil([&] { return shown() == all; }, kPageLoadMs, 20)) << StatusOf(*window);
}

// A page's refused download, alone in a window with panes of its own in
// the status bar: narrowed to 340 pixels and to 200, the line's words give
// way (cut, whole on hover) and its 下载 and 关闭 stay whole inside the
// status bar, where a press on each does what it says.
TEST_F(BrowserDownloadLinesTest, ARefusalsButtonsKeepTheirRoomInANarrowWindow) {
  for (int pane = 0; pane < 4; ++pane) window->statusBar()->addWidget(new QLabel, 1);
  http.SetResponse(
      "/by-itself", 200,
      "<html><body><script>setTimeout(function () { location.href = '/auto'; }, 300);</script></body></html>");
  http.SetResponse("/auto", Attachment("the-page's-own-installer.bin", "auto bytes"));
  const std::string refused = "已阻止网页自行开始的下载：the-page's-own-installer.bin";
  const struct Case {
    const char* what;
    int width;
    bool take;  // the player presses 下载, else 关闭
  } cases[] = {
      {"340 pixels, 关闭", 340, false},
      {"200 pixels, 关闭", 200, false},
      {"340 pixels, 下载", 340, true},
      {"200 pixels, 下载", 200, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    window->resize(900, 400);
    ASSERT_TRUE(Load(*view, http.url("/by-itself")));
    ASSERT_TRUE(WaitPumpingUntil(
        [&] {
          const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
          return seen.size() == 1 && seen[0].whole == refused;
        },
        kPageLoadMs, 20))
        << StatusOf(*window);
    window->resize(c.width, 400);
    EXPECT_EQ(window->width(), c.width);
    // Once the status bar has laid the line out for the new width.
    WaitPumpingUntil(
        [&] {
          const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
          return seen.size() == 1 && seen[0].inPlace;
        },
        10'000, 20);
    const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].whole, refused);
    EXPECT_TRUE(seen[0].inPlace);
    ASSERT_NE(seen[0].takeButton, nullptr);
    const auto* words = window->statusBar()->findChild<QLabel*>(QStringLiteral("DownloadLine"));
    ASSERT_NE(words, nullptr);
    EXPECT_TRUE(words->text().contains(QChar(0x2026))) << words->text().toStdString();
    const std::size_t asked = dialogs.saveQuestions.size();
    dialogs.savePaths = {Target("the-page's-own-installer.bin")};
    ClickOn(c.take ? seen[0].takeButton : seen[0].closeButton);
    EXPECT_TRUE(WaitPumpingUntil([&] { return SeenRefusalLines(*window).empty(); }, kPageLoadMs, 20));
    if (c.take) {
      EXPECT_TRUE(WaitPumpingUntil([&] { return ReadFile(Target("the-page's-own-installer.bin")) == "auto bytes"; },
                                   kPageLoadMs, 20));
      EXPECT_EQ(dialogs.saveQuestions.size(), asked + 1);
      QFile::remove(QString::fromStdString(Target("the-page's-own-installer.bin")));
    } else {
      WaitPumping(300);
      EXPECT_EQ(dialogs.saveQuestions.size(), asked);
    }
  }
}

}  // namespace
}  // namespace yz::test
