// The browser window with the real web engine, offscreen: every way back
// from a window is kept. A window that a window opened closes to that
// window, which closes in turn to the page the player opened first; each
// comes back at its address with its own pages behind it for 后退. A
// window the player took from its refusal line closes the same way,
// whatever it went to since; one that a form of the page sent its data to
// cannot be taken again.

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/browser/browser_view.h"
#include "platform/pump.h"
#include "session/login/browser_window.h"
#include "support/browser_pages.h"
#include "support/browser_window_fixture.h"
#include "support/download_lines.h"
#include "support/fake_http_server.h"
#include "support/fakes.h"
#include "support/test_state.h"
#include "support/user_input.h"

namespace yz::test {
namespace {

constexpr int kPageLoadMs = 60'000;
constexpr int kCloseMs = 1500;
constexpr char kRefused[] = "已阻止网页自行打开的窗口：";

// A page of two halves: what the player clicks on the left (a link, a
// button) and on the right.
std::string Halves(const std::string& title, const std::string& left, const std::string& right = "<i></i>") {
  const auto half = [](const std::string& element, const char* from) {
    const std::size_t tagEnd = element.find_first_of(" >");
    return element.substr(0, tagEnd) + " style='position:fixed;top:0;left:" + from +
           ";width:50%;height:100%;display:block'" + element.substr(tagEnd);
  };
  return "<html><head><title>" + title + "</title></head><body style='margin:0'>" + half(left, "0") +
         half(right, "50%") + "</body></html>";
}

const std::string kCloses = "<button onclick=\"window.close()\">close</button>";

class BrowserWindowWayBack : public BrowserWindowFixture {
 protected:
  // The player clicks the left or the right half of the page in front
  // until done(): a page just shown may not take the first clicks.
  // A click that closes a window waits longer for it, so that no second
  // click lands on the page given back.
  bool ClickUntil(bool right, const std::function<bool()>& done, int eachMs = 200) const {
    for (int i = 0; i < 50; ++i) {
      BrowserControl* front = window->CurrentBrowser();
      QWidget* page = front->focusProxy() ? front->focusProxy() : front;
      const QPoint at(page->width() * (right ? 3 : 1) / 4, page->height() / 2);
      QTest::mouseClick(WindowOf(page), Qt::LeftButton, Qt::NoModifier, page->mapTo(page->window(), at));
      if (WaitPumpingUntil(done, eachMs, 10)) return true;
    }
    return false;
  }
  // The page in front is browser's, at path, with that title.
  bool Shows(const BrowserControl& browser, const std::string& path) const {
    return WaitPumpingUntil(
        [&] {
          return window->CurrentBrowser() == &browser && browser.CurrentUrl() == http.url(path) &&
                 browser.title().toStdString() == path.substr(1);
        },
        kPageLoadMs, 10);
  }
  // A press on a button of the window's toolbar.
  void Press(const char* toolTip) const {
    for (QAction* action : window->toolbar()->actions()) {
      if (action->toolTip() == QString::fromUtf8(toolTip)) ClickOn(window->toolbar()->widgetForAction(action));
    }
  }
  // The line of the window refused to go to address: its 打开, or nullptr
  // when it has none.
  SeenRefusalLine RefusalLine(const std::string& address) const {
    SeenRefusalLine found;
    WaitPumpingUntil(
        [&] {
          for (const SeenRefusalLine& line : SeenRefusalLines(*window)) {
            if (line.whole.rfind(kRefused + address, 0) == 0 && line.inPlace) found = line;
          }
          return found.closeButton != nullptr;
        },
        kPageLoadMs, 10);
    return found;
  }
};

struct Chain {
  const char* name;
  bool taken;  // the first window was refused and taken with 打开, else the player's click opened it
};

void PrintTo(const Chain& c, std::ostream* os) { *os << c.name; }

class BrowserWindowChain : public BrowserWindowWayBack, public ::testing::WithParamInterface<Chain> {};

// The page (/p1, then /p2) opens window A (/a1, then /a2), which opens
// window B (/b1, then /b2, and back with 后退). B closes: A is back at
// /a2, loaded again, with /a1 behind it; A closes: the page is back at /p2,
// with /p1 behind it.
TEST_P(BrowserWindowChain, ClosesBackDownToThePage) {
  http.SetResponse("/p1", 200, Halves("p1", "<i></i>"));
  http.SetResponse("/p2", 200,
                   GetParam().taken ? Halves("p2", "<script>window.open('/a1')</script>")
                                    : Halves("p2", "<a href='/a1' target='_blank'>a</a>"));
  http.SetResponse("/a1", 200, Halves("a1", "<a href='/a2'>a2</a>", kCloses));
  http.SetResponse("/a2", 200, Halves("a2", "<a href='/b1' target='_blank'>b</a>", kCloses));
  http.SetResponse("/b1", 200, Halves("b1", "<a href='/b2'>b2</a>", kCloses));
  http.SetResponse("/b2", 200, Halves("b2", "<i></i>", kCloses));
  ASSERT_TRUE(Load(First(), http.url("/p1")));
  ASSERT_TRUE(Load(First(), http.url("/p2")));
  if (GetParam().taken) {
    const SeenRefusalLine line = RefusalLine(http.url("/a1"));
    ASSERT_NE(line.takeButton, nullptr);
    ClickOn(line.takeButton);
  } else {
    ASSERT_TRUE(ClickUntil(false, [&] { return window->CurrentBrowser() == &Second(); }));
  }
  ASSERT_TRUE(Shows(Second(), "/a1"));
  ASSERT_TRUE(ClickUntil(false, [&] { return Second().title() == QStringLiteral("a2"); }));
  ASSERT_TRUE(ClickUntil(false, [&] { return window->CurrentBrowser() == &First(); }));
  ASSERT_TRUE(Shows(First(), "/b1"));
  ASSERT_TRUE(ClickUntil(false, [&] { return First().title() == QStringLiteral("b2"); }));
  Press("后退");
  ASSERT_TRUE(Shows(First(), "/b1"));

  const int a2Loads = http.RequestCount("/a2");
  ASSERT_TRUE(ClickUntil(
      true, [&] { return window->CurrentBrowser() == &Second(); }, kCloseMs));
  EXPECT_TRUE(Shows(Second(), "/a2"));
  EXPECT_TRUE(First().isHidden());
  EXPECT_EQ(http.RequestCount("/a2"), a2Loads + 1);
  EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/a2"); }, kPageLoadMs, 10)) << Box();
  Press("后退");
  EXPECT_TRUE(Shows(Second(), "/a1"));
  Press("前进");
  EXPECT_TRUE(Shows(Second(), "/a2"));

  ASSERT_TRUE(ClickUntil(
      true, [&] { return window->CurrentBrowser() == &First(); }, kCloseMs));
  EXPECT_TRUE(Shows(First(), "/p2"));
  EXPECT_TRUE(Second().isHidden());
  EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/p2"); }, kPageLoadMs, 10)) << Box();
  Press("后退");
  EXPECT_TRUE(Shows(First(), "/p1"));
}

INSTANTIATE_TEST_SUITE_P(Windows, BrowserWindowChain,
                         ::testing::Values(Chain{"OpenedByThePlayersClick", false}, Chain{"TakenWithOpen", true}),
                         [](const ::testing::TestParamInfo<Chain>& info) { return std::string(info.param.name); });

struct MovedOn {
  const char* name;
  std::string window;  // the page of the window taken, /w1
  bool back;           // the player goes back to /w1 before it closes
};

void PrintTo(const MovedOn& c, std::ostream* os) { *os << c.name; }

class BrowserWindowTakenWindow : public BrowserWindowWayBack, public ::testing::WithParamInterface<MovedOn> {};

// A window the player took with 打开 goes on to another page (/w2) by a
// link in it or by its own timer, or comes back to its first page with
// 后退; its close button gives the page it was refused to back, at that
// page's address.
TEST_P(BrowserWindowTakenWindow, ClosesWhateverItWentTo) {
  const MovedOn& c = GetParam();
  http.SetResponse("/portal", 200, Halves("portal", "<script>window.open('/w1')</script>"));
  http.SetResponse("/w1", 200, c.window);
  http.SetResponse("/w2", 200, Halves("w2", "<a href='/w1'>w1</a>", kCloses));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  const SeenRefusalLine line = RefusalLine(http.url("/w1"));
  ASSERT_NE(line.takeButton, nullptr);
  ClickOn(line.takeButton);
  ASSERT_TRUE(Shows(Second(), "/w1"));
  ASSERT_TRUE(ClickUntil(false, [&] { return Second().title() == QStringLiteral("w2"); }));
  std::string closesAt = "/w2";
  if (c.back) {
    Press("后退");
    closesAt = "/w1";
  }
  ASSERT_TRUE(Shows(Second(), closesAt));
  ASSERT_TRUE(ClickUntil(
      true, [&] { return window->CurrentBrowser() == &First(); }, kCloseMs));
  EXPECT_TRUE(Shows(First(), "/portal"));
  EXPECT_TRUE(Second().isHidden());
  EXPECT_TRUE(WaitPumpingUntil([&] { return Box() == http.url("/portal"); }, kPageLoadMs, 10)) << Box();
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BrowserWindowTakenWindow,
    ::testing::Values(
        MovedOn{"ByALink", Halves("w1", "<a href='/w2'>w2</a>", kCloses), false},
        // The player's click on the left stands in for the timer's wait.
        MovedOn{"ByItsTimer",
                Halves("w1", "<i onclick=\"setTimeout(function () { location = '/w2'; }, 300)\"></i>", kCloses), false},
        MovedOn{"BackToItsFirstPage", Halves("w1", "<a href='/w2'>w2</a>", kCloses), true}),
    [](const ::testing::TestParamInfo<MovedOn>& info) { return std::string(info.param.name); });

struct SentForm {
  const char* name;
  std::string form;  // sent by the page's own script at its load
  bool withBody;
};

void PrintTo(const SentForm& c, std::ostream* os) { *os << c.name; }

class BrowserWindowRefusedForm : public BrowserWindowWayBack, public ::testing::WithParamInterface<SentForm> {};

// A page's own form into a new window is refused like any window it opens
// by itself. Sent with a body, the window cannot be opened again as it was:
// its line says so and offers only 关闭, and nothing is asked of its
// server; sent with GET, 打开 sends the very request refused.
TEST_P(BrowserWindowRefusedForm, IsOpenedOnlyAsItWasSent) {
  const SentForm& c = GetParam();
  http.SetResponse("/portal", 200, Halves("portal", c.form + "<script>send();</script>"));
  http.SetResponse("/item", 200, Halves("item", "<i></i>"));
  http.SetResponse("/item?item=sword", 200, Halves("item", "<i></i>"));
  ASSERT_TRUE(Load(First(), http.url("/portal")));
  const SeenRefusalLine line = RefusalLine(http.url("/item"));
  ASSERT_NE(line.closeButton, nullptr) << testing::PrintToString(DownloadLinesOf(*window));
  if (c.withBody) {
    EXPECT_EQ(line.whole, kRefused + http.url("/item") + "（含网页提交的数据，无法重新打开）");
    EXPECT_EQ(line.take, "");
    ClickOn(line.closeButton);
    EXPECT_TRUE(WaitPumpingUntil([&] { return DownloadLinesOf(*window).empty(); }, kPageLoadMs, 10));
    WaitPumping(500);  // room for a request that must not come
    EXPECT_EQ(http.RequestCount("/item"), 0);
    EXPECT_EQ(window->CurrentBrowser(), &First());
    EXPECT_EQ(First().title(), QStringLiteral("portal"));
    return;
  }
  EXPECT_EQ(line.whole, kRefused + http.url("/item?item=sword"));
  ASSERT_NE(line.takeButton, nullptr);
  EXPECT_EQ(line.take, "打开");
  ClickOn(line.takeButton);
  EXPECT_TRUE(WaitPumpingUntil([&] { return Second().title() == QStringLiteral("item"); }, kPageLoadMs, 10));
  std::vector<std::string> sent;
  for (const FakeHttpServer::Request& request : http.requests()) {
    if (request.path.rfind("/item", 0) == 0) sent.push_back(request.method + " " + request.path);
  }
  EXPECT_EQ(sent, std::vector<std::string>{"GET /item?item=sword"});
}

INSTANTIATE_TEST_SUITE_P(
    Forms, BrowserWindowRefusedForm,
    ::testing::Values(
        SentForm{"PostedByItsScript",
                 "<form method='post' action='/item' target='_blank'><input name='item' value='sword'></form>"
                 "<script>function send() { document.forms[0].submit(); }</script>",
                 true},
        SentForm{"PostedByAButtonOfAGetForm",
                 "<form action='/item' target='_blank'><input name='item' value='sword'>"
                 "<button formmethod='post'>post</button></form>"
                 "<script>function send() { document.forms[0].requestSubmit(document.forms[0].elements[1]); }"
                 "</script>",
                 true},
        SentForm{"SentWithGet",
                 "<form action='/item' target='_blank'><input name='item' value='sword'></form>"
                 "<script>function send() { document.forms[0].submit(); }</script>",
                 false}),
    [](const ::testing::TestParamInfo<SentForm>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace yz::test
