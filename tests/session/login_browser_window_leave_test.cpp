// The browser window's own steps leave a page without its question before
// it is left: the login's emptying of both browsers and the hand-over's
// emptying of the first, with the real web engine, offscreen, and a page
// that the player has clicked (so it would ask).

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWebEngineSettings>
#include <ostream>
#include <string>

#include "platform/browser_view.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/page_click.h"
#include "support/scripted_page_boxes.h"
#include "support/test_state.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 8000;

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
  http.SetResponse("/portal", 200,
                   std::string("<html><head><script>") + kAsksBeforeItIsLeft +
                       "</script></head><body><div style='height:100%'>portal</div></body></html>");
  http.SetResponse("/popup", 200, "<html><body>popup</body></html>");
  QPointer<BrowserWindow> window = new BrowserWindow();
  window->show();
  BrowserControl& first = *window->browser1();
  int loads = 0;
  QObject::connect(&first, &BrowserControl::DownloadComplete, window, [&loads] { ++loads; });
  first.Navigate(http.url("/portal"));
  ASSERT_TRUE(WaitPumpingUntil([&] { return loads > 0; }, kPageLoadMs, 10));
  ASSERT_TRUE(ClickPageUntilTitle(first, QStringLiteral("clicked")));

  const int before = loads;
  if (GetParam().step == Step::LoginEmptiesBoth) {
    window->BlankPages();
  } else {
    first.settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
    first.page()->runJavaScript(QString::fromStdString("window.open('" + http.url("/popup") + "')"));
    EXPECT_TRUE(WaitPumpingUntil([&] { return http.RequestCount("/popup") > 0; }, kPageLoadMs, 10));
    EXPECT_EQ(window->CurrentBrowser(), window->browser2());
  }
  EXPECT_TRUE(WaitPumpingUntil([&] { return loads > before && first.CurrentUrl() == "about:blank"; }, kPageLoadMs, 10));
  EXPECT_EQ(boxes.LeaveQuestions(), 0u);
  delete window.data();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

INSTANTIATE_TEST_SUITE_P(Steps, BrowserWindowLeave,
                         ::testing::Values(LeaveStep{"LoginEmptiesBoth", Step::LoginEmptiesBoth},
                                           LeaveStep{"NewWindowHandOver", Step::NewWindowHandOver}),
                         [](const ::testing::TestParamInfo<LeaveStep>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yz::test
