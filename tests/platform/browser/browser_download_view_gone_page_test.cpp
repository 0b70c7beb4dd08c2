// A page's own download that the engine asks about only once the page has
// gone: the page sends itself to a file, and its window closes, or a login
// empties the browser, as the engine turns that navigation into a download.
// The real browser control, offscreen, with pages served on 127.0.0.1.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <functional>
#include <memory>
#include <string>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "support/browser_pages.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"

namespace yz::test {
namespace {

// What the engine takes to load a page: its speed decides, and a loaded
// machine may be slow, so only a generous bound.
constexpr int kPageLoadMs = 60'000;

// A page that sends itself to a file a moment after it has loaded.
const char kByItself[] =
    "<html><body>by itself<script>setTimeout(function () { location.href = '/auto'; }, 100);</script></body></html>";

class BrowserGonePageDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    http.SetResponse("/by-itself", 200, kByItself);
    http.SetResponse("/auto", Attachment("auto.bin", "auto bytes"));
    // Were it asked about, it would be saved.
    dialogs.savePaths = {saves.filePath(QStringLiteral("auto.bin")).toStdString()};
  }

  ScriptedDialogs dialogs;
  FakeHttpServer http;
  QTemporaryDir saves;
};

// The download goes without a question, a file or a word, and the program
// goes on. The engine asks about it a few milliseconds after the navigation
// has ended, and drops it instead when the page goes at once: the page goes
// at successive moments after that end, until the engine has asked about its
// download once it had gone.
TEST_F(BrowserGonePageDownloadTest, APagesOwnDownloadAskedAboutOnceThePageWentIsDropped) {
  const struct Case {
    const char* what;
    std::function<void(std::unique_ptr<QMainWindow>&, BrowserControl&)> leave;
    bool windowStays;
  } cases[] = {
      {"its window closes", [](std::unique_ptr<QMainWindow>& window, BrowserControl&) { window.reset(); }, false},
      // As a login empties the browsers. The page left goes from the event
      // loop: at once, as the closed window's does.
      {"the page is emptied",
       [](std::unique_ptr<QMainWindow>&, BrowserControl& view) {
         view.Empty();
         QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool askedOnceGone = false;
    for (int attempt = 0; attempt < 40 && !askedOnceGone; ++attempt) {
      auto window = std::make_unique<QMainWindow>();
      auto* view = new BrowserControl(window.get());
      window->setCentralWidget(view);
      window->resize(600, 400);
      window->show();
      // Counted from before the page loads: its own load ends well, the
      // navigation that turned into a download does not.
      bool navigationEnded = false;
      QObject::connect(view, &QWebEngineView::loadFinished, [&navigationEnded](bool ok) {
        if (!ok) navigationEnded = true;
      });
      // Heard for this try only, however it ends.
      int asked = 0;
      const QObject hearing;
      QObject::connect(view->page()->profile(), &QWebEngineProfile::downloadRequested, &hearing,
                       [&asked](QWebEngineDownloadRequest*) { ++asked; });
      ASSERT_TRUE(Load(*view, http.url("/by-itself")));
      ASSERT_TRUE(WaitPumpingUntil([&] { return navigationEnded; }, kPageLoadMs, 1));
      // 0 to 9 ms later, over and over.
      if (attempt % 10 > 0) WaitPumping(attempt % 10);
      const bool askedBeforeItWent = asked > 0;
      c.leave(window, *view);
      askedOnceGone = !askedBeforeItWent && WaitPumpingUntil([&] { return asked > 0; }, 2000, 5);
      // No line names the download of a page that had gone.
      if (askedOnceGone && c.windowStays) {
        EXPECT_EQ(StatusOf(*window), "");
      }
    }
    EXPECT_TRUE(askedOnceGone);
  }
  EXPECT_EQ(dialogs.saveQuestions.size(), 0u);
  EXPECT_TRUE(QDir(saves.path()).isEmpty());
}

}  // namespace
}  // namespace yz::test
