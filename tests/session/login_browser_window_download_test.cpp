// The browser window, with the real web engine, offscreen: a file link that
// opens a new window. The download comes in the browser that took the new
// window; the player stays on the page they clicked the link in. A link to
// a page that opens a new window shows it, as ever.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QPointer>
#include <QTemporaryDir>
#include <string>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/browser_pages.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/test_state.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

// What the engine takes to load a page or send a file: its speed decides,
// and a loaded machine may be slow, so only a generous bound.
constexpr int kPageLoadMs = 60'000;

TEST(BrowserWindowDownloadTest, AFileLinkToANewWindowLeavesThePlayerOnThePortal) {
  TestState state;
  TempRunDir dir;
  FakeHttpServer http;
  ScriptedDialogs dialogs;
  QTemporaryDir saves;
  http.SetResponse("/portal", 200,
                   "<html><head><title>portal</title></head><body style='margin:0'>"
                   "<a href='/client' target='_blank' style='position:absolute;left:0;top:0;width:200px;height:"
                   "50px'>client</a><a href='/next' target='_blank' style='position:absolute;left:0;top:50px;"
                   "width:200px;height:50px'>next</a></body></html>");
  http.SetResponse("/next", 200, "<html><head><title>next</title></head><body>next</body></html>");
  http.SetResponse("/client", Attachment("client.exe", "client bytes"));
  UseChineseBrowserLanguage();
  QPointer<BrowserWindow> window = new BrowserWindow();
  window->show();
  BrowserControl& first = *window->browser1();
  ASSERT_TRUE(Load(first, http.url("/portal")));
  const std::string target = saves.filePath(QStringLiteral("client.exe")).toStdString();
  dialogs.savePaths = {target};
  const QPoint link = first.mapTo(window, QPoint(50, 25));
  QTest::mouseMove(WindowOf(&first), link);
  QTest::mouseClick(WindowOf(&first), Qt::LeftButton, Qt::NoModifier, link);
  EXPECT_TRUE(WaitPumpingUntil([&] { return ReadFile(target) == "client bytes"; }, kPageLoadMs, 20));
  EXPECT_EQ(dialogs.saveQuestions.size(), 1u);
  EXPECT_TRUE(WaitPumpingUntil([&] { return first.title() == QStringLiteral("portal"); }, kPageLoadMs, 20));
  EXPECT_EQ(window->CurrentBrowser(), &first);
  EXPECT_FALSE(first.isHidden());
  EXPECT_TRUE(window->browser2()->isHidden());
  EXPECT_EQ(first.CurrentUrl(), http.url("/portal"));

  BrowserControl& second = *window->browser2();
  bool shown = false;
  QObject::connect(&second, &QWebEngineView::loadFinished, window, [&](bool ok) { shown = shown || ok; });
  // A page just shown again may let the first click pass on a busy
  // machine: the player clicks again until the new window takes the place.
  const QPoint page = first.mapTo(window, QPoint(50, 75));
  const QDeadlineTimer clicking(kPageLoadMs);
  while (window->CurrentBrowser() == &first && !clicking.hasExpired()) {
    QTest::mouseMove(WindowOf(&first), page);
    QTest::mouseClick(WindowOf(&first), Qt::LeftButton, Qt::NoModifier, page);
    WaitPumpingUntil([&] { return window->CurrentBrowser() != &first; }, 500, 20);
  }
  EXPECT_TRUE(WaitPumpingUntil([&] { return shown; }, kPageLoadMs, 20));
  EXPECT_EQ(second.title(), QStringLiteral("next"));
  EXPECT_EQ(window->CurrentBrowser(), &second);
  EXPECT_TRUE(first.isHidden());
  delete window.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace yz::test
