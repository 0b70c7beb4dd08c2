// The browser window's own steps leave a page without its question before
// it is left: the login's emptying of both browsers and the hand-over's
// emptying of the first, with the real web engine, offscreen, and a page
// that the player has clicked (so it would ask). The page's handler of
// that question does not even run (it would tell its server).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <memory>
#include <ostream>
#include <string>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/page_click.h"
#include "support/scripted_page_boxes.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;

enum class Step { LoginEmptiesBoth, NewWindowHandOver };

struct LeaveStep {
  const char* name;
  Step step;
};

void PrintTo(const LeaveStep& c, std::ostream* os) { *os << c.name; }

class BrowserWindowLeave : public ::testing::TestWithParam<LeaveStep> {
 protected:
  TestState state_;  // first, so it outlives the fixture's fakes
  TempRunDir dir;
  FakeHttpServer http;
  ScriptedBoxes boxes;
  PageBoxesInstalled installed{boxes};
};

TEST_P(BrowserWindowLeave, AsksNothing) {
  // The portal is not on the game's host.
  WriteFile(dir.File("Setting/WebSet.ini"),
            "[浏览器]\r\n游戏域名标记=127.0.0.1\r\n游戏网址前缀=" + http.url("/g") + "\r\n");
  http.SetResponse(
      "/portal", 200,
      std::string("<html><head><script>") + kAsksBeforeItIsLeft +
          "addEventListener('beforeunload', () => navigator.sendBeacon('/asked'));</script></head><body><div "
          "style='height:100%'>portal</div><script>"
          // Set below, the player's click opens a window.
          "addEventListener('click', () => { if (window.opens) { window.open(window.opens);"
          " window.opens = ''; document.title = 'opened'; } });</script></body></html>");
  http.SetResponse("/popup", 200, "<html><body>popup</body></html>");
  QPointer<BrowserWindow> window = new BrowserWindow();
  window->show();
  BrowserControl& first = *window->browser1();
  int loads = 0;
  QObject::connect(&first, &BrowserControl::DownloadComplete, window, [&loads] { ++loads; });
  first.Navigate("http://localhost:" + std::to_string(http.port()) + "/portal");
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads > 0; }, kPageLoadMs, 10));
  ASSERT_TRUE(ClickPageUntilTitle(first, QStringLiteral("clicked")));

  const int before = loads;
  const std::string left = "about:blank";
  if (GetParam().step == Step::LoginEmptiesBoth) {
    window->BlankPages();
  } else {
    // The window goes to the other browser; the portal goes once the
    // window's page is there.
    // Shared with the page's answer, which may outlive a failed test.
    const auto opens = std::make_shared<bool>(false);
    first.page()->runJavaScript(QStringLiteral("window.opens = '/popup';"),
                                [opens](const QVariant&) { *opens = true; });
    ASSERT_TRUE(WaitPumpingUntil([&] { return *opens; }, kPageLoadMs, 10));
    ASSERT_TRUE(ClickPageUntilTitle(first, QStringLiteral("opened")));
    EXPECT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/popup") > 0; }, kPageLoadMs, 10));
    EXPECT_EQ(window->CurrentBrowser(), window->browser2());
  }
  EXPECT_TRUE(WaitPumpingUntil([&] { return loads > before && first.CurrentUrl() == left; }, kPageLoadMs, 10));
  EXPECT_EQ(boxes.LeaveQuestions(), 0u);
  WaitPumping(500);  // room for the page's word to its server, which must not come
  EXPECT_EQ(http.RequestCount("/asked"), 0);
  delete window.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Steps, BrowserWindowLeave,
                         ::testing::Values(LeaveStep{"LoginEmptiesBoth", Step::LoginEmptiesBoth},
                                           LeaveStep{"NewWindowHandOver", Step::NewWindowHandOver}),
                         [](const ::testing::TestParamInfo<LeaveStep>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yz::test
