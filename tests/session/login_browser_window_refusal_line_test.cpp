// The browser window's line for a file the page was refused, with the real
// web engine, offscreen, and the window's own widths: at every width down
// to the window's least the line keeps the file's name in sight. The words
// before the name give way first, then those after it; beside the line of
// a file saved earlier the refusal takes the room first.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/browser_pages.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/test_state.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;
constexpr char kName[] = "report-2024.bin";
constexpr char kRefused[] = "已阻止网页自行开始的下载：";

// The letters of name that text shows: whole, or its two ends around a cut.
int NameLetters(const QString& text, const QString& name) {
  if (text.contains(name)) return static_cast<int>(name.size());
  int front = 0;
  while (front < name.size() && text.contains(name.left(front + 1))) ++front;
  int back = 0;
  while (back < name.size() && text.contains(name.right(back + 1))) ++back;
  return std::min(front + back, static_cast<int>(name.size()));
}

// The line of the file saved earlier, when one stands beside the refusal.
const QLabel* SavedLine(const BrowserWindow& window) {
  for (const QLabel* line : window.statusBar()->findChildren<QLabel*>(QStringLiteral("DownloadLine"))) {
    const QString whole = line->toolTip().isEmpty() ? line->text() : line->toolTip();
    if (line->isVisibleTo(&window) && whole.startsWith(QStringLiteral("已保存："))) return line;
  }
  return nullptr;
}

TEST(BrowserWindowRefusalLineTest, KeepsTheFilesNameInSightAtEveryWidth) {
  const struct Case {
    const char* what;
    const char* page;  // the page that sends for the file by itself
    const char* tail;  // the refusal's words after the name
    bool savedBeside;  // the player saved a file before, whose line stays
  } cases[] = {
      {"a form's own POST", "/posts", "（含网页提交的数据，无法重新下载）", false},
      {"a page's own GET beside a saved file", "/goes", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestState state;
    TempRunDir dir;
    FakeHttpServer http;
    ScriptedDialogs dialogs;
    QTemporaryDir saves;
    http.SetResponse("/posts", 200,
                     "<html><body><form method='post' action='/file' id='f'><input name='a' value='1'></form>"
                     "<script>document.getElementById('f').submit();</script></body></html>");
    http.SetResponse("/goes", 200,
                     "<html><body><script>setTimeout(function () { location.href = '/file'; }, 300);</script>"
                     "</body></html>");
    http.SetResponse("/file", Attachment(kName, "file bytes"));
    http.SetResponse("/saved", Attachment("saved.bin", "saved bytes"));
    QPointer<BrowserWindow> window = new BrowserWindow();
    window->show();
    BrowserControl& browser = *window->CurrentBrowser();
    if (c.savedBeside) {
      const std::string target = saves.filePath(QStringLiteral("saved-by-the-player-long-ago.bin")).toStdString();
      dialogs.savePaths = {target};
      PressKey(&browser, Qt::Key_Return);
      browser.Navigate(http.url("/saved"));
      ASSERT_TRUE(WaitPumpingUntil([&] { return SavedLine(*window) != nullptr; }, kPageLoadMs, 20));
    }
    browser.Navigate(http.url(c.page));
    const std::string whole = std::string(kRefused) + kName + c.tail;
    // The window's one refusal line, once it is as wanted.
    const auto refusal = [&window](const std::function<bool(const SeenRefusalLine&)>& wanted) {
      const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
      return seen.size() == 1 && wanted(seen[0]);
    };
    ASSERT_TRUE(WaitPumpingUntil(
        [&] { return refusal([&](const SeenRefusalLine& line) { return line.whole == whole; }); }, kPageLoadMs, 20))
        << StatusOf(*window);
    if (c.savedBeside) {
      ASSERT_NE(SavedLine(*window), nullptr);
    }

    // From the window's first width down to its least.
    for (const int width : {900, 700, 560, 460, 1}) {
      SCOPED_TRACE(width);
      window->resize(width, 600);
      WaitPumpingUntil([&] { return refusal([](const SeenRefusalLine& line) { return line.inPlace; }); }, 10'000, 20);
      QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
      const std::vector<SeenRefusalLine> seen = SeenRefusalLines(*window);
      ASSERT_EQ(seen.size(), 1u);
      EXPECT_TRUE(seen[0].inPlace);
      const QString shown = QString::fromStdString(seen[0].shown);
      const QString name = QString::fromLatin1(kName);
      EXPECT_EQ(NameLetters(shown, name), name.size()) << seen[0].shown;
      // The words before the name gave way first, and those after it next.
      const QString tail = QString::fromUtf8(c.tail);
      if (!tail.isEmpty() && !shown.endsWith(tail)) {
        EXPECT_TRUE(shown.startsWith(QChar(0x2026) + name)) << seen[0].shown;
      }
      // In the refusal's row the line of the saved file gets room only once
      // the refusal is whole.
      const auto row = [&window](const QWidget* line) { return line->mapTo(window, QPoint(0, 0)).y(); };
      const QLabel* saved = SavedLine(*window);
      const auto* refusal = seen[0].closeButton->parentWidget()->findChild<QLabel*>(QStringLiteral("DownloadLine"));
      if (saved && row(saved) == row(refusal) && shown.toStdString() != whole) {
        EXPECT_LE(saved->width(), saved->minimumSizeHint().width()) << saved->text().toStdString();
      }
    }
    EXPECT_LT(window->width(), 460);
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
}  // namespace yz::test
